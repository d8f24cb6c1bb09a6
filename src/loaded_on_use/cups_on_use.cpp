// libcups, for handing a print to a queue and asking about queues.
#include "loaded_on_use/on_use.h"

#include <cups/cups.h>

#include <cstdarg>
#include <cstdio>

namespace {
// The file name carries the major version, so a library with another one is not taken in its
// place. Every wrapper below passes this name and so reaches the same loaded copy.
const char kCups[] = "libcups.so.2";
}  // namespace

// The return value is the new number of options and must be passed to the next call; the array
// behind options may move as it grows.
int cupsAddOption(const char *name, const char *value, int num_options, cups_option_t **options)
{
    // The macro declares the static pointer real, filled on the first call and reused afterwards.
    // The wrapper's own name is both the symbol looked up and the source of the type, so it must
    // match the header exactly.
    DIVEZ_ON_USE(kCups, cupsAddOption);
    return real(name, value, num_options, options);
}

// The library frees the request whatever the outcome, so the caller must not delete it; the answer
// is the caller's to release with ippDelete.
ipp_t *cupsDoRequest(http_t *http, ipp_t *request, const char *resource)
{
    DIVEZ_ON_USE(kCups, cupsDoRequest);
    return real(http, request, resource);
}

http_encryption_t cupsEncryption(void)
{
    DIVEZ_ON_USE(kCups, cupsEncryption);
    return real();
}

void cupsFreeDests(int num_dests, cups_dest_t *dests)
{
    DIVEZ_ON_USE(kCups, cupsFreeDests);
    real(num_dests, dests);
}

void cupsFreeOptions(int num_options, cups_option_t *options)
{
    DIVEZ_ON_USE(kCups, cupsFreeOptions);
    real(num_options, options);
}

// The destination found is a copy the caller frees with cupsFreeDests and a count of 1; nullptr
// means none was found.
cups_dest_t *cupsGetNamedDest(http_t *http, const char *name, const char *instance)
{
    DIVEZ_ON_USE(kCups, cupsGetNamedDest);
    return real(http, name, instance);
}

// CUPS keeps the last error per thread, so read it on the thread that made the failing call,
// before another CUPS call replaces it.
ipp_status_t cupsLastError(void)
{
    DIVEZ_ON_USE(kCups, cupsLastError);
    return real();
}

const char *cupsLastErrorString(void)
{
    DIVEZ_ON_USE(kCups, cupsLastErrorString);
    return real();
}

// Gives the job's number, or 0 when the print was not accepted; cupsLastError then tells why.
int cupsPrintFile2(http_t *http, const char *name, const char *filename, const char *title, int num_options, cups_option_t *options)
{
    DIVEZ_ON_USE(kCups, cupsPrintFile2);
    return real(http, name, filename, title, num_options, options);
}

const char *cupsServer(void)
{
    DIVEZ_ON_USE(kCups, cupsServer);
    return real();
}

void cupsSetServer(const char *server)
{
    DIVEZ_ON_USE(kCups, cupsSetServer);
    real(server);
}

void httpClose(http_t *http)
{
    DIVEZ_ON_USE(kCups, httpClose);
    real(http);
}

http_t *httpConnect2(const char *host, int port, http_addrlist_t *addrlist, int family, http_encryption_t encryption, int blocking, int msec, int *cancel)
{
    DIVEZ_ON_USE(kCups, httpConnect2);
    return real(host, port, addrlist, family, encryption, blocking, msec, cancel);
}

ipp_attribute_t *ippAddString(ipp_t *ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name, const char *language, const char *value)
{
    DIVEZ_ON_USE(kCups, ippAddString);
    return real(ipp, group, value_tag, name, language, value);
}

ipp_attribute_t *ippAddStrings(ipp_t *ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name, int num_values, const char *language, const char *const *values)
{
    DIVEZ_ON_USE(kCups, ippAddStrings);
    return real(ipp, group, value_tag, name, num_values, language, values);
}

void ippDelete(ipp_t *ipp)
{
    DIVEZ_ON_USE(kCups, ippDelete);
    real(ipp);
}

// The attribute belongs to its message and is gone after ippDelete, as is a string read from it.
ipp_attribute_t *ippFindAttribute(ipp_t *ipp, const char *name, ipp_tag_t value_tag)
{
    DIVEZ_ON_USE(kCups, ippFindAttribute);
    return real(ipp, name, value_tag);
}

int ippGetBoolean(ipp_attribute_t *attr, int element)
{
    DIVEZ_ON_USE(kCups, ippGetBoolean);
    return real(attr, element);
}

int ippGetInteger(ipp_attribute_t *attr, int element)
{
    DIVEZ_ON_USE(kCups, ippGetInteger);
    return real(attr, element);
}

const char *ippGetString(ipp_attribute_t *attr, int element, const char **language)
{
    DIVEZ_ON_USE(kCups, ippGetString);
    return real(attr, element, language);
}

ipp_t *ippNewRequest(ipp_op_t op)
{
    DIVEZ_ON_USE(kCups, ippNewRequest);
    return real(op);
}

int ippPort(void)
{
    DIVEZ_ON_USE(kCups, ippPort);
    return real();
}

http_uri_status_t httpAssembleURI(http_uri_coding_t encoding, char *uri, int urilen, const char *scheme, const char *username, const char *host, int port, const char *resource)
{
    DIVEZ_ON_USE(kCups, httpAssembleURI);
    return real(encoding, uri, urilen, scheme, username, host, port, resource);
}


// Sizes are in hundredths of a millimetre: A4 is 21000 by 29700.
pwg_media_t *pwgMediaForSize(int width, int length)
{
    DIVEZ_ON_USE(kCups, pwgMediaForSize);
    return real(width, length);
}

// The resource is formatted here and handed to the plain form, which
// escapes and assembles it as the formatting form does.
http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char *uri, int urilen, const char *scheme,
                                   const char *username, const char *host, int port, const char *resourcef, ...)
{
    // Room for 1023 bytes and the terminator.
    char resource[1024];
    va_list ap;
    va_start(ap, resourcef);
    const int length = std::vsnprintf(resource, sizeof resource, resourcef, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text needs, so 1024 already means it was cut. A cut
    // resource would name something else, so it is refused, as is a formatting error (negative).
    if (length < 0 || length >= int(sizeof resource)) {
        // Leaves an empty string for a caller that reads the buffer without looking at the status.
        if (uri && urilen > 0)
            *uri = '\0';
        return HTTP_URI_STATUS_OVERFLOW;
    }
    return httpAssembleURI(encoding, uri, urilen, scheme, username, host, port, resource);
}
