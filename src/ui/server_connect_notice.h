#pragma once

namespace divez {

// While a program's window waits for a server connection to be renewed
// (the server went away or was cut off for silence, and a user action
// connects again beside the window), a small box inside the active window
// says 「データベースサーバーに接続しています…」 with a running bar, and the
// mouse shows the wait; both go once the connection is made or given up.
// Call once, after the application object exists.
void ShowServerConnectWaits();

}  // namespace divez
