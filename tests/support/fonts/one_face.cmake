# vorn_one_face_fonts(FACE CONF_VAR FAMILY_VAR): writes a fontconfig configuration that offers only
# the fonts of one Debian font package's folder (FACE: dejavu or liberation), and names its sans face.
# The system's aliases still apply; its font folders do not.
function(vorn_one_face_fonts face conf_var family_var)
  if(face STREQUAL "dejavu")
    set(family "DejaVu Sans")
    set(candidates /usr/share/fonts/truetype/dejavu)
  elseif(face STREQUAL "liberation")
    set(family "Liberation Sans")
    set(candidates /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation)
  else()
    message(FATAL_ERROR "no font folder known for ${face}")
  endif()
  list(GET candidates 0 dir)
  foreach(c ${candidates})
    if(IS_DIRECTORY ${c})
      set(dir ${c})
      break()
    endif()
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/fonts/${face})
  file(WRITE ${out}/fonts.conf
"<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">
<fontconfig>
  <dir>${dir}</dir>
  <cachedir>${out}/cache</cachedir>
  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>
</fontconfig>
")
  set(${conf_var} ${out}/fonts.conf PARENT_SCOPE)
  set(${family_var} ${family} PARENT_SCOPE)
endfunction()
