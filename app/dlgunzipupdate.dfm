object dfunzipupdate: Tdfunzipupdate
  Left = 676
  Top = 122
  BorderStyle = bsDialog
  Caption = 'Unzip update'
  ClientHeight = 177
  ClientWidth = 593
  Color = clBtnFace
  ParentFont = True
  OldCreateOrder = True
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 4
    Top = 6
    Width = 408
    Height = 13
    Caption = 
      'This option will unzip the files included in VORN updates sent v' +
      'ia email from time to time.'
  end
  object Label2: TLabel
    Left = 4
    Top = 30
    Width = 424
    Height = 13
    Caption = 
      'The file is of the form vorn567a.zip where "5.67" would be the ve' +
      'rsion and "a" the revision'
  end
  object Label3: TLabel
    Left = 6
    Top = 52
    Width = 538
    Height = 13
    Caption = 
      'The file must be located in a directory that is accessible from ' +
      'the Citrix server. ie it can NOT be on the local c: drive'
  end
  object Label4: TLabel
    Left = 11
    Top = 113
    Width = 74
    Height = 13
    Caption = 'Target directory'
  end
  object OKBtn: TButton
    Left = 219
    Top = 145
    Width = 75
    Height = 25
    Caption = 'Unzip'
    Default = True
    TabOrder = 0
    OnClick = OKBtnClick
  end
  object CancelBtn: TButton
    Left = 299
    Top = 145
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 1
    OnClick = CancelBtnClick
  end
  object btnfile: TButton
    Left = 7
    Top = 80
    Width = 75
    Height = 25
    Caption = 'Update file'
    TabOrder = 2
    OnClick = btnfileClick
  end
  object editfile: TEdit
    Left = 91
    Top = 82
    Width = 487
    Height = 21
    TabOrder = 3
  end
  object editdir: TEdit
    Left = 92
    Top = 107
    Width = 159
    Height = 21
    TabOrder = 4
    Text = 'c:\vorn'
  end
  object ZipMaster1: TZipMaster
    AddOptions = []
    AddStoreSuffixes = [assGIF, assPNG, assZ, assZIP, assZOO, assARC, assLZH, assARJ, assTAZ, assTGZ, assLHA, assRAR, assACE, assCAB, assGZ, assGZIP, assJAR]
    Dll_Load = False
    ExtrOptions = [ExtrDirNames, ExtrOverWrite, ExtrForceDirs]
    KeepFreeOnAllDisks = 0
    KeepFreeOnDisk1 = 0
    MaxVolumeSize = 0
    PasswordReqCount = 1
    SFXCaption = 'Self-extracting Archive'
    SFXOptions = []
    SFXOverWriteMode = OvrConfirm
    SFXPath = 'DZSFXUS.BIN'
    SpanOptions = []
    Trace = False
    Unattended = False
    Verbose = False
    Version = '1.79.08.07'
    VersionInfo = '1.79.08.07'
    ZipFileName = 'QM7 help.zip'
    Left = 5
    Top = 140
  end
  object OpenDialog1: TOpenDialog
    Filter = 'Zip files (*.zip)|*.zip|All files (*.*)|*.*'
    Left = 46
    Top = 141
  end
  object ctl: TApolloTable
    FieldDefs = <
      item
        Name = 'UPDDIR'
        DataType = ftString
        Size = 40
      end>
    IndexDefs = <>
    TableName = 'CONTROL.DBF'
    OEMTranslate = False
    Left = 82
    Top = 139
  end
end
