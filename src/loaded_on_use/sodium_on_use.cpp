// libsodium, for the passwords' hashes and the sealed server, mail and FTP
// passwords. Only a login, a password's change or a sealed password's use
// needs it; a start needs none of it.
#include "loaded_on_use/on_use.h"

#include <sodium.h>

namespace {
// All wrappers share this name, so sodium_init prepares the same copy that the later calls use.
const char kSodium[] = "libsodium.so.23";
}  // namespace

// Must succeed before the other functions are used. 0 and 1 (already done) are both success; only
// a negative result is a failure.
int sodium_init(void)
{
    DIVEZ_ON_USE(kSodium, sodium_init);
    return real();
}

// Gives 0 for equal and -1 otherwise; it does not order the two as memcmp does.
int sodium_memcmp(const void* const b1_, const void* const b2_, size_t len)
{
    DIVEZ_ON_USE(kSodium, sodium_memcmp);
    return real(b1_, b2_, len);
}

void sodium_memzero(void* const pnt, const size_t len)
{
    DIVEZ_ON_USE(kSodium, sodium_memzero);
    real(pnt, len);
}

// The text written holds the salt and both limits beside the hash, so verifying needs nothing
// stored elsewhere. A nonzero result usually means the memory asked for was not available.
int crypto_pwhash_str(char out[crypto_pwhash_STRBYTES], const char* const passwd, unsigned long long passwdlen,
                      unsigned long long opslimit, size_t memlimit)
{
    DIVEZ_ON_USE(kSodium, crypto_pwhash_str);
    return real(out, passwd, passwdlen, opslimit, memlimit);
}

// 0 means the password matches.
int crypto_pwhash_str_verify(const char str[crypto_pwhash_STRBYTES], const char* const passwd,
                             unsigned long long passwdlen)
{
    DIVEZ_ON_USE(kSodium, crypto_pwhash_str_verify);
    return real(str, passwd, passwdlen);
}

int crypto_pwhash_str_needs_rehash(const char str[crypto_pwhash_STRBYTES], unsigned long long opslimit,
                                   size_t memlimit)
{
    DIVEZ_ON_USE(kSodium, crypto_pwhash_str_needs_rehash);
    return real(str, opslimit, memlimit);
}

void crypto_secretbox_keygen(unsigned char k[crypto_secretbox_KEYBYTES])
{
    DIVEZ_ON_USE(kSodium, crypto_secretbox_keygen);
    real(k);
}

// c needs room for 16 bytes more than the message: 20 bytes become 36. A nonce must not be used
// twice with one key.
int crypto_secretbox_easy(unsigned char* c, const unsigned char* m, unsigned long long mlen, const unsigned char* n,
                          const unsigned char* k)
{
    DIVEZ_ON_USE(kSodium, crypto_secretbox_easy);
    return real(c, m, mlen, n, k);
}

// Gives -1 when the key, nonce or sealed bytes do not fit together; m then holds no usable
// message.
int crypto_secretbox_open_easy(unsigned char* m, const unsigned char* c, unsigned long long clen,
                               const unsigned char* n, const unsigned char* k)
{
    DIVEZ_ON_USE(kSodium, crypto_secretbox_open_easy);
    return real(m, c, clen, n, k);
}

void randombytes_buf(void* const buf, const size_t size)
{
    DIVEZ_ON_USE(kSodium, randombytes_buf);
    real(buf, size);
}
