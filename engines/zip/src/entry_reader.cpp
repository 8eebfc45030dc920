/*
 * Serves one entry at a time through open() and read(), by one of two routes. WinZip AES entries
 * are fetched still encrypted into raw_, decrypted there in place, then inflated or copied out;
 * the others are left to zip_fread. Both routes count produced_ against the expected size, and the
 * first failure stays in code_, so read() returns -1 until the next open(). Bytes handed out are
 * provisional until read() returns 0, since the final checks come after the data.
 */
#include "entry_reader.h"

#include "delzip.h"

#include <algorithm>
#include <cstring>

namespace vorn::zip {

namespace {
constexpr size_t kRawBufferSize = 256 * 1024;

bool is_winzip_aes(zip_uint16_t method) {
    return method == ZIP_EM_AES_128 || method == ZIP_EM_AES_192 || method == ZIP_EM_AES_256;
}
} // namespace

EntryReader::EntryReader(zip_t* archive) : archive_(archive) {}

EntryReader::~EntryReader() {
    close();
}

// May be called repeatedly: open() starts with it and the destructor ends with it. inflateEnd()
// depends on inflate_ready_, because an AES open can fail before the inflater is set up.
void EntryReader::close() {
    file_.reset();
    if (inflate_ready_) inflateEnd(&inflate_);
    inflate_ready_ = false;
    aes_.reset();
    aes_active_ = false;
}

int32_t EntryReader::fail(int32_t code, std::string text) {
    code_ = code;
    text_ = std::move(text);
    return code;
}

// Codes not listed count as bad data. The message belongs to the zip_error_t, so it is copied into
// text_ before the handle it came from is closed.
int32_t EntryReader::fail_from_libzip(zip_error_t* error) {
    int32_t code;
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOPASSWD:
        code = DZ_ENTRY_NO_PASSWORD;
        break;
    case ZIP_ER_WRONGPASSWD:
        code = DZ_ENTRY_WRONG_PASSWORD;
        break;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP:
        code = DZ_ENTRY_UNSUPPORTED;
        break;
    case ZIP_ER_CRC:
        code = DZ_ENTRY_CHECK_FAILED;
        break;
    case ZIP_ER_MEMORY:
        code = DZ_ERR_NO_MEMORY;
        break;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        code = DZ_ENTRY_READ;
        break;
    default:
        code = DZ_ENTRY_BAD_DATA;
        break;
    }
    return fail(code, zip_error_strerror(error));
}

int32_t EntryReader::open(zip_uint64_t index, const zip_stat_t& stat, const char* password) {
    close();
    code_ = 0;
    text_.clear();
    produced_ = 0;
    const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    // An unknown size counts as 0, so such an entry passes only if it yields nothing.
    expected_size_ = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    // Refused before libzip is asked: its refusal of an unknown method leaks the entry's sources.
    if (encrypted && !zip_encryption_method_supported(stat.encryption_method, 0))
        return fail(DZ_ENTRY_UNSUPPORTED, "encryption method not supported");
    if (!zip_compression_method_supported(stat.comp_method, 0))
        return fail(DZ_ENTRY_UNSUPPORTED, "compression method not supported");
    if (encrypted && is_winzip_aes(stat.encryption_method)) return open_winzip_aes(index, stat, password);

    file_.reset(zip_fopen_index_encrypted(archive_, index, 0, password));
    if (file_ == nullptr) return fail_from_libzip(zip_get_error(archive_));
    return 0;
}

int64_t EntryReader::read(uint8_t* buffer, size_t size) {
    if (code_ != 0) return -1;
    if (aes_active_) return read_winzip_aes(buffer, size);
    zip_int64_t n = zip_fread(file_.get(), buffer, size);
    if (n < 0) {
        fail_from_libzip(zip_file_get_error(file_.get()));
        return -1;
    }
    produced_ += uint64_t(n);
    // The total is compared only at the end; one that is too large fails here as well.
    if (n == 0 && produced_ != expected_size_) {
        fail(DZ_ENTRY_BAD_DATA, "data shorter than its stored size");
        return -1;
    }
    return n;
}

// The entry is laid out as salt, password verifier, encrypted data, authentication code. The sizes
// are checked first, then salt and verifier are read, which leaves file_ at the first encrypted
// byte, where refill_winzip_aes() goes on.
int32_t EntryReader::open_winzip_aes(zip_uint64_t index, const zip_stat_t& stat, const char* password) {
    if (password == nullptr) return fail(DZ_ENTRY_NO_PASSWORD, "a password is needed");
    if (!(stat.valid & ZIP_STAT_COMP_SIZE)) return fail(DZ_ENTRY_BAD_DATA, "compressed size unknown");
    // AE-1 keeps the CRC of the plain data; AE-2 stores 0 and relies on the authentication code alone.
    // (libzip hides the AES extra field that tells them apart; a real CRC of 0 loses nothing, since
    // the authentication code covers every entry.)
    check_crc_ = (stat.valid & ZIP_STAT_CRC) && stat.crc != 0;
    expected_crc_ = stat.crc;
    crc_ = crc32(0, nullptr, 0);

    if (stat.comp_method == ZIP_CM_DEFLATE)
        deflated_ = true;
    else if (stat.comp_method == ZIP_CM_STORE)
        deflated_ = false;
    else
        return fail(DZ_ENTRY_UNSUPPORTED, "compression method not supported with WinZip AES");

    int strength = stat.encryption_method == ZIP_EM_AES_128   ? 1
                   : stat.encryption_method == ZIP_EM_AES_192 ? 2
                                                              : 3;
    aes_ = std::make_unique<WinZipAes>(strength);
    uint64_t overhead = aes_->salt_size() + WinZipAes::kVerifierSize + WinZipAes::kMacSize;
    // Must precede the subtractions below, which are unsigned and would wrap. With AES-256 the
    // overhead is 16 + 2 + 10 = 28 bytes, so 128 compressed bytes hold 100 of data.
    if (stat.comp_size < overhead) return fail(DZ_ENTRY_BAD_DATA, "encrypted data too short");
    // The encryption keeps the length, so a stored entry's encrypted data is exactly as long as
    // the file.
    if (!deflated_ && stat.comp_size - overhead != expected_size_)
        return fail(DZ_ENTRY_BAD_DATA, "stored size does not match");

    // Raw reads stop exactly at the entry's end: libzip would otherwise check a CRC over the
    // encrypted bytes of a stored entry and report a false error.
    file_.reset(zip_fopen_index(archive_, index, ZIP_FL_ENCRYPTED));
    if (file_ == nullptr) return fail_from_libzip(zip_get_error(archive_));

    // Sized for the longest salt, the 16 bytes of AES-256; the other strengths fill less of it.
    uint8_t header[16 + WinZipAes::kVerifierSize];
    size_t header_size = aes_->salt_size() + WinZipAes::kVerifierSize;
    zip_int64_t n = zip_fread(file_.get(), header, header_size);
    if (n < 0) return fail_from_libzip(zip_file_get_error(file_.get()));
    if (size_t(n) != header_size) return fail(DZ_ENTRY_BAD_DATA, "encrypted data too short");
    // The verifier has only two bytes, so about one wrong password in 65536 passes here and is
    // found out by the authentication code at the end.
    if (!aes_->start(password, header, header + aes_->salt_size()))
        return fail(DZ_ENTRY_WRONG_PASSWORD, "wrong password");

    raw_left_ = stat.comp_size - overhead;
    raw_.resize(kRawBufferSize);
    raw_pos_ = raw_end_ = 0;
    stream_end_ = false;
    if (deflated_) {
        inflate_ = {};
        // Negative window bits select raw deflate, without a zlib header or checksum, as zip
        // entries store it.
        if (inflateInit2(&inflate_, -MAX_WBITS) != Z_OK) return fail(DZ_ERR_NO_MEMORY, "out of memory");
        inflate_ready_ = true;
    }
    // Set last, so that read() takes the AES route only when cipher, sizes and inflater are ready.
    aes_active_ = true;
    return 0;
}

bool EntryReader::refill_winzip_aes() {
    // Capped by raw_left_, so the authentication code is never decrypted as data and file_ stands
    // exactly before it after the last refill.
    size_t want = size_t(std::min<uint64_t>(raw_left_, raw_.size()));
    zip_int64_t n = zip_fread(file_.get(), raw_.data(), want);
    if (n < 0) {
        fail_from_libzip(zip_file_get_error(file_.get()));
        return false;
    }
    // Callers refill only while raw_left_ is above 0, so no bytes here means the data ended too
    // early.
    if (n == 0) {
        fail(DZ_ENTRY_BAD_DATA, "encrypted data cut short");
        return false;
    }
    if (!aes_->decrypt(raw_.data(), size_t(n))) {
        fail(DZ_ERR_NO_MEMORY, "decryption failed");
        return false;
    }
    raw_left_ -= uint64_t(n);
    raw_pos_ = 0;
    raw_end_ = size_t(n);
    return true;
}

int64_t EntryReader::read_winzip_aes(uint8_t* buffer, size_t size) {
    size_t produced = 0;
    // size must not be 0: such a call would skip the loop and go straight to the final checks,
    // using up the rest of the data.
    while (produced == 0 && size > 0) {
        if (raw_pos_ == raw_end_ && raw_left_ > 0 && !stream_end_ && !refill_winzip_aes()) return -1;
        // Noted before inflating. Even without input inflate() is called, since zlib may still
        // hold output that did not fit the last buffer; only if that gives nothing is the stream
        // cut short.
        bool input_done = raw_pos_ == raw_end_ && raw_left_ == 0;

        if (deflated_) {
            if (stream_end_) break;
            inflate_.next_in = raw_.data() + raw_pos_;
            inflate_.avail_in = uInt(raw_end_ - raw_pos_);
            inflate_.next_out = buffer;
            // zlib counts in 32 bits, so a larger buffer is filled at most 1 GiB at a time.
            inflate_.avail_out = uInt(std::min<size_t>(size, 1u << 30));
            int rc = inflate(&inflate_, Z_NO_FLUSH);
            raw_pos_ = raw_end_ - inflate_.avail_in;
            produced = size_t(inflate_.next_out - buffer);
            if (rc == Z_STREAM_END) {
                stream_end_ = true;
            } else if (rc == Z_MEM_ERROR) {
                fail(DZ_ERR_NO_MEMORY, "out of memory");
                return -1;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                fail(DZ_ENTRY_BAD_DATA, inflate_.msg ? inflate_.msg : "compressed data invalid");
                return -1;
            }
            if (produced == 0 && !stream_end_ && input_done) {
                fail(DZ_ENTRY_BAD_DATA, "compressed data cut short");
                return -1;
            }
        } else {
            if (input_done) break;
            produced = std::min(size, raw_end_ - raw_pos_);
            std::memcpy(buffer, raw_.data() + raw_pos_, produced);
            raw_pos_ += produced;
        }
    }

    if (produced > 0) {
        produced_ += produced;
        if (produced_ > expected_size_) {
            fail(DZ_ENTRY_BAD_DATA, "data longer than its stored size");
            return -1;
        }
        if (check_crc_) crc_ = crc32(crc_, buffer, uInt(produced));
        return int64_t(produced);
    }

    // The end: the rest of the encrypted data must be authenticated too, then the code itself read.
    while (raw_left_ > 0)
        if (!refill_winzip_aes()) return -1;
    // A refill in the loop above leaves raw_pos_ at 0 and raw_end_ beyond it, so surplus bytes are
    // caught whether they were already in raw_ or still unread.
    if (deflated_ && raw_pos_ != raw_end_) {
        fail(DZ_ENTRY_BAD_DATA, "data after the end of the compressed stream");
        return -1;
    }
    uint8_t mac[WinZipAes::kMacSize];
    zip_int64_t n = zip_fread(file_.get(), mac, sizeof mac);
    if (n < 0) {
        fail_from_libzip(zip_file_get_error(file_.get()));
        return -1;
    }
    // Comes before the length and CRC checks, so altered data is reported as an authentication
    // failure. The code can be read only once: read() must not be called again after it has
    // returned 0.
    if (size_t(n) != sizeof mac || !aes_->finish(mac)) {
        fail(DZ_ENTRY_CHECK_FAILED, "authentication code wrong: damaged data or wrong password");
        return -1;
    }
    if (produced_ != expected_size_) {
        fail(DZ_ENTRY_BAD_DATA, "data shorter than its stored size");
        return -1;
    }
    if (check_crc_ && uint32_t(crc_) != expected_crc_) {
        fail(DZ_ENTRY_CHECK_FAILED, "CRC error");
        return -1;
    }
    return 0;
}

} // namespace vorn::zip
