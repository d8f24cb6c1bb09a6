#pragma once

#include "workplace/session_state.h"

#include <any>
#include <optional>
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

    // The rights of the asking screen. A screen opened read-only passes its
    // rights on, so what it opens stays read-only too; rights are never
    // raised this way (the opener keeps the lower of these and its own).
    ScreenRequest& WithRights(EditRights rights)
    {
        rights_ = rights;
        return *this;
    }
    const std::optional<EditRights>& Rights() const { return rights_; }

private:
    std::any value_;
    std::optional<EditRights> rights_;
};

}  // namespace divez
