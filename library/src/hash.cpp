/*
 * Computes SHA-256 digests of memory, of whole files and of data on its way from one descriptor to
 * another. Each of these paths feeds a local Sha256 through update, then calls finish for a Digest
 * of lowercase hex and byte count. Files and streams are read in blocks, so memory use does not
 * grow with their size. The text helpers print digests and check tagged hash text.
 */
#include "kestrel/hash.hpp"

#include "kestrel/fsutil.hpp"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace kestrel::hash {

namespace {

struct CtxFree {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

/* A SHA-256 digest in progress. */
class Sha256 {
  public:
    Sha256() : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1)
            std::abort(); /* only on allocation failure inside OpenSSL */
    }
    void update(const void *data, std::size_t size) {
        EVP_DigestUpdate(ctx_.get(), data, size);
        bytes_ += size;
    }
    // Ends the OpenSSL context, so no update may follow: each digest needs its own Sha256.
    Digest finish() {
        unsigned char digest[32];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx_.get(), digest, &length);
        return Digest{to_hex(std::span<const unsigned char, 32>(digest, 32)), bytes_};
    }

  private:
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx_;
    std::uint64_t bytes_ = 0;
};

/* read(2) that retries when interrupted by a signal. */
ssize_t read_retrying(int fd, void *buf, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd, buf, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

std::string to_hex(std::span<const unsigned char, 32> digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (unsigned char byte : digest) {
        // The high half goes first: 0xa7 gives digits[10] and digits[7], so "a7". The 32 bytes
        // fill the 64 reserved characters.
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    return hex;
}

// Checks characters only, not length: an empty text passes, an uppercase digit fails.
bool is_lower_hex(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

Result<std::string> parse(std::string_view text) {
    // The prefix test must come first. It proves the text is long enough for the second substr,
    // which would otherwise throw on a shorter one.
    if (text.substr(0, prefix.size()) == prefix && is_hex(text.substr(prefix.size())))
        return std::string(text.substr(prefix.size()));
    return Error::make(ErrorCode::Invalid, "not a sha256 hash: " + std::string(text));
}

std::string hash_bytes(std::span<const unsigned char> bytes) {
    Sha256 sha;
    sha.update(bytes.data(), bytes.size());
    return sha.finish().hex;
}

Result<Digest> hash_file(const std::filesystem::path &path) {
    KESTREL_TRY_LET(UniqueFd fd, open_read(path));
    std::vector<unsigned char> block(block_size);
    Sha256 sha;
    for (;;) {
        ssize_t n = read_retrying(fd.get(), block.data(), block.size());
        if (n < 0)
            return Error::io(path.string(), errno);
        if (n == 0)
            break;
        sha.update(block.data(), static_cast<std::size_t>(n));
    }
    return sha.finish();
}

// Hashes the very bytes it writes, so the digest needs no second read. After a failure dst_fd may
// already hold earlier blocks.
Result<Digest> copy_hashing(int src_fd, int dst_fd, std::string_view what) {
    std::vector<char> block(block_size);
    Sha256 sha;
    for (;;) {
        ssize_t n = read_retrying(src_fd, block.data(), block.size());
        if (n < 0)
            return Error::io(what, errno);
        if (n == 0)
            break;
        sha.update(block.data(), static_cast<std::size_t>(n));
        KESTREL_TRY(write_all(dst_fd, std::span<const char>(block.data(), static_cast<std::size_t>(n)), what));
    }
    return sha.finish();
}

} // namespace kestrel::hash
