#pragma once

// The numbers PostgreSQL's catalogue gives the column types the data layer
// reads without the driver (a server's answer, a binary copy).

#include <libpq-fe.h>

namespace divez::server_type {

inline constexpr Oid kBool = 16;
inline constexpr Oid kInt8 = 20;
inline constexpr Oid kInt2 = 21;
inline constexpr Oid kInt4 = 23;
inline constexpr Oid kText = 25;
inline constexpr Oid kFloat8 = 701;
inline constexpr Oid kBpchar = 1042;
inline constexpr Oid kVarchar = 1043;

}  // namespace divez::server_type
