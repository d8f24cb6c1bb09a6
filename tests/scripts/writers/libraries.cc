// The libraries' own writers: workbooks, SQLite, libcurl, libpq, libcups.
#include <curl/curl.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

void Libraries(const char* name, CURL* h, FILE* file, QSqlDatabase& db, QSqlQuery& q, PGconn* conn, unsigned oid,
               sqlite3** handle, sqlite3* dest, sqlite3* source, char* buffer)
{
    lxw_workbook* w = workbook_new(name);  // writes: workbook file
    lxw_workbook* o = workbook_new_opt(name, nullptr);  // writes: workbook file

    db.setDatabaseName(name);  // writes: SQLite database file
    sqlite3_open(name, handle);  // writes: SQLite database file
    sqlite3_open_v2(name, handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);  // writes: SQLite database file
    sqlite3_backup_init(dest, "main", source, "main");  // writes: SQLite database file
    q.exec("VACUUM INTO '/tmp/copy.qrd'");  // writes: SQLite database file
    q.prepare(u"attach database ? as other"_s);  // writes: SQLite database file
    q.exec(R"sql(VACUUM main INTO ?)sql");  // writes: SQLite database file
    sqlite3_open_v2(name, handle, SQLITE_OPEN_READONLY, nullptr);
    db.open();
    q.exec("SELECT 1 FROM 従業員情報");

    curl_easy_setopt(h, CURLOPT_WRITEDATA, file);  // writes: transfer into a file
    curl_easy_setopt(h, CURLOPT_HEADERDATA, file);  // writes: transfer into a file
    curl_easy_setopt(h, CURLOPT_COOKIEJAR, name);  // writes: transfer into a file
    curl_easy_setopt(h, CURLOPT_STDERR, file);  // writes: transfer into a file
    lo_export(conn, oid, name);  // writes: transfer into a file
    cupsGetPPD(name);  // writes: transfer into a file
    cupsTempFd(buffer, 1024);  // writes: temporary file
    cups_file_t* cups = cupsFileOpen(name, "w");  // writes: C file for writing
}

void CollectedInMemory(CURL* h, QByteArray& body)
{
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
}
