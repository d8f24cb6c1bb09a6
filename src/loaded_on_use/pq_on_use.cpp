// libpq's functions the server connection uses beside Qt's own driver
// (which links libpq itself: both share the one copy loaded).
#include "loaded_on_use/on_use.h"

#include <libpq-events.h>
#include <libpq-fe.h>

namespace {
// Must name the same library file as the one Qt's driver links, because the PGconn pointers taken
// from that driver are handed to the functions below.
const char kPq[] = "libpq.so.5";
}  // namespace

// A result of 1 means the request was sent, not that the query stopped; the query's own result
// tells that.
int PQcancel(PGcancel *cancel, char *errbuf, int errbufsize)
{
    DIVEZ_ON_USE(kPq, PQcancel);
    return real(cancel, errbuf, errbufsize);
}

// Also ends the life of the strings PQgetvalue and PQfname returned from this result.
void PQclear(PGresult *res)
{
    DIVEZ_ON_USE(kPq, PQclear);
    real(res);
}

// Called again each time the socket is ready in the direction the last call asked for, until it
// reports OK or FAILED.
PostgresPollingStatusType PQconnectPoll(PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQconnectPoll);
    return real(conn);
}

// Returns before the connection is made. A non-null result can still be a failed one, so check
// PQstatus, and release it with PQfinish either way.
PGconn *PQconnectStart(const char *conninfo)
{
    DIVEZ_ON_USE(kPq, PQconnectStart);
    return real(conninfo);
}

// Reads what has arrived, after which PQisBusy tells whether PQgetResult would have to wait.
int PQconsumeInput(PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQconsumeInput);
    return real(conn);
}

// The text belongs to the connection: do not free it, and copy it before the next call on that
// connection.
char *PQerrorMessage(const PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQerrorMessage);
    return real(conn);
}

PGresult *PQexec(PGconn *conn, const char *query)
{
    DIVEZ_ON_USE(kPq, PQexec);
    return real(conn, query);
}

int PQfformat(const PGresult *res, int field_num)
{
    DIVEZ_ON_USE(kPq, PQfformat);
    return real(res, field_num);
}

char *PQfname(const PGresult *res, int field_num)
{
    DIVEZ_ON_USE(kPq, PQfname);
    return real(res, field_num);
}

void PQfinish(PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQfinish);
    real(conn);
}

void PQfreeCancel(PGcancel *cancel)
{
    DIVEZ_ON_USE(kPq, PQfreeCancel);
    real(cancel);
}

void PQfreemem(void *ptr)
{
    DIVEZ_ON_USE(kPq, PQfreemem);
    real(ptr);
}

Oid PQftype(const PGresult *res, int field_num)
{
    DIVEZ_ON_USE(kPq, PQftype);
    return real(res, field_num);
}

PGcancel *PQgetCancel(PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQgetCancel);
    return real(conn);
}

// A positive result is the row's length, and its buffer is freed with PQfreemem. 0 means no row
// yet (async only), -1 the end of the copy and -2 an error.
int PQgetCopyData(PGconn *conn, char **buffer, int async)
{
    DIVEZ_ON_USE(kPq, PQgetCopyData);
    return real(conn, buffer, async);
}

// Call until it gives nullptr; before that the connection takes no new command.
PGresult *PQgetResult(PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQgetResult);
    return real(conn);
}

// Needed to tell Null from an empty text, since PQgetvalue gives an empty string for both.
int PQgetisnull(const PGresult *res, int tup_num, int field_num)
{
    DIVEZ_ON_USE(kPq, PQgetisnull);
    return real(res, tup_num, field_num);
}

int PQgetlength(const PGresult *res, int tup_num, int field_num)
{
    DIVEZ_ON_USE(kPq, PQgetlength);
    return real(res, tup_num, field_num);
}

char *PQgetvalue(const PGresult *res, int tup_num, int field_num)
{
    DIVEZ_ON_USE(kPq, PQgetvalue);
    return real(res, tup_num, field_num);
}

void *PQinstanceData(const PGconn *conn, PGEventProc proc)
{
    DIVEZ_ON_USE(kPq, PQinstanceData);
    return real(conn, proc);
}

int PQisBusy(PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQisBusy);
    return real(conn);
}

int PQnfields(const PGresult *res)
{
    DIVEZ_ON_USE(kPq, PQnfields);
    return real(res);
}

int PQntuples(const PGresult *res)
{
    DIVEZ_ON_USE(kPq, PQntuples);
    return real(res);
}

// Has to succeed before PQsetInstanceData can store anything under the same proc, which serves as
// the key.
int PQregisterEventProc(PGconn *conn, PGEventProc proc, const char *name, void *passThrough)
{
    DIVEZ_ON_USE(kPq, PQregisterEventProc);
    return real(conn, proc, name, passThrough);
}

char *PQresultErrorField(const PGresult *res, int fieldcode)
{
    DIVEZ_ON_USE(kPq, PQresultErrorField);
    return real(res, fieldcode);
}

char *PQresultErrorMessage(const PGresult *res)
{
    DIVEZ_ON_USE(kPq, PQresultErrorMessage);
    return real(res);
}

ExecStatusType PQresultStatus(const PGresult *res)
{
    DIVEZ_ON_USE(kPq, PQresultStatus);
    return real(res);
}

int PQsendQuery(PGconn *conn, const char *query)
{
    DIVEZ_ON_USE(kPq, PQsendQuery);
    return real(conn, query);
}

int PQsetInstanceData(PGconn *conn, PGEventProc proc, void *data)
{
    DIVEZ_ON_USE(kPq, PQsetInstanceData);
    return real(conn, proc, data);
}

PQnoticeProcessor PQsetNoticeProcessor(PGconn *conn, PQnoticeProcessor proc, void *arg)
{
    DIVEZ_ON_USE(kPq, PQsetNoticeProcessor);
    return real(conn, proc, arg);
}

int PQsocket(const PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQsocket);
    return real(conn);
}

ConnStatusType PQstatus(const PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQstatus);
    return real(conn);
}

// Reads the state libpq keeps on this side without asking the server. InTransaction relies on it
// when no write transaction was noted.
PGTransactionStatusType PQtransactionStatus(const PGconn *conn)
{
    DIVEZ_ON_USE(kPq, PQtransactionStatus);
    return real(conn);
}

