#pragma once

#include <any>
#include <utility>

namespace divez {

// What one screen asks of another when it opens it: one of the typed request
// structs of screen_requests.h (or nothing). The opened screen reads the one
// type it understands; any other request leaves it at its own defaults.
class ScreenRequest {
public:
    ScreenRequest() = default;
    template <class Request>
    ScreenRequest(Request request) : value_(std::move(request))  // NOLINT: implicit on purpose
    {
    }

    // The request as `Request`, or null when it is another type or none.
    template <class Request>
    const Request* As() const
    {
        return std::any_cast<Request>(&value_);
    }
    bool IsEmpty() const { return !value_.has_value(); }

private:
    std::any value_;
};

}  // namespace divez
