#pragma once

// The libraries only some features use (FTP and mail transfers, the
// server, print queues, workbooks) are not linked to the programs: each
// start would load them and the thirty further libraries they bring (TLS,
// Kerberos, LDAP, …) before the first window. Their functions are defined
// here instead, each loading its library the first time it is called and
// handing the call on to the library's own function.

namespace divez::on_use {

// The library's own function `name`; the library is loaded on the first
// call. A library that cannot be loaded, or lacks the function, is a broken
// installation: it is told on stderr and the program ends, as the system's
// loader would have ended it at the start.
void* Function(const char* library, const char* name);

}  // namespace divez::on_use

// The real function of the same name, of the same type as its declaration
// in the library's header, looked up once.
#define DIVEZ_ON_USE(library, name)                                                                  \
    static const auto real = reinterpret_cast<decltype(&name)>(::divez::on_use::Function(library, #name))
