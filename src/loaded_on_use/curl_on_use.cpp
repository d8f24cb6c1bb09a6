// libcurl, for the FTP transfers and the mail transport.
#include "loaded_on_use/on_use.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {
const char kCurl[] = "libcurl.so.4";
}  // namespace

void curl_easy_cleanup(CURL *curl)
{
    DIVEZ_ON_USE(kCurl, curl_easy_cleanup);
    real(curl);
}

CURL *curl_easy_init(void)
{
    DIVEZ_ON_USE(kCurl, curl_easy_init);
    return real();
}

CURLcode curl_easy_perform(CURL *curl)
{
    DIVEZ_ON_USE(kCurl, curl_easy_perform);
    return real(curl);
}

void curl_easy_reset(CURL *curl)
{
    DIVEZ_ON_USE(kCurl, curl_easy_reset);
    real(curl);
}

const char *curl_easy_strerror(CURLcode code)
{
    DIVEZ_ON_USE(kCurl, curl_easy_strerror);
    return real(code);
}

CURLcode curl_global_init(long flags)
{
    DIVEZ_ON_USE(kCurl, curl_global_init);
    return real(flags);
}

struct curl_slist *curl_slist_append(struct curl_slist *list, const char *data)
{
    DIVEZ_ON_USE(kCurl, curl_slist_append);
    return real(list, data);
}

void curl_slist_free_all(struct curl_slist *list)
{
    DIVEZ_ON_USE(kCurl, curl_slist_free_all);
    real(list);
}


// The option's number tells the type of its one argument, as the library
// itself reads it: a long, an object or function pointer, a file offset,
// or a blob pointer.
CURLcode(curl_easy_setopt)(CURL *curl, CURLoption option, ...)
{
    DIVEZ_ON_USE(kCurl, curl_easy_setopt);
    va_list ap;
    va_start(ap, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = real(curl, option, va_arg(ap, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        code = real(curl, option, va_arg(ap, void *));
    } else if (option < CURLOPTTYPE_OFF_T) {
        // A function pointer travels as one; converting it through void*
        // is what the library's own reading does.
        code = real(curl, option, va_arg(ap, void (*)()));
    } else if (option < CURLOPTTYPE_BLOB) {
        code = real(curl, option, va_arg(ap, curl_off_t));
    } else {
        code = real(curl, option, va_arg(ap, void *));
    }
    va_end(ap);
    return code;
}

// Every query takes one pointer to where its answer goes.
CURLcode(curl_easy_getinfo)(CURL *curl, CURLINFO info, ...)
{
    DIVEZ_ON_USE(kCurl, curl_easy_getinfo);
    va_list ap;
    va_start(ap, info);
    void *answer = va_arg(ap, void *);
    va_end(ap);
    return real(curl, info, answer);
}
