/*
 * Gets the printer list from a short-lived child process over a pipe, and holds both ends of that
 * exchange. In the child, WritePrinterListing reads the system's printers, encodes them and prints
 * the bytes; in the parent, ReadPrinterListingOf spawns it, collects its standard output until end
 * of file, reaps it and decodes the bytes. Encoder and decoder share the heading line and the line
 * order, so they must change together. A failure on the parent's side is logged and gives nullopt.
 */
#include "shell/printer_listing_child.h"

#include "data/program_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

constexpr char kListingHeading[] = "divez printer listing 1";

}  // namespace

QByteArray EncodePrinterListing(const PrinterListing& listing)
{
    QByteArray bytes = QByteArray(kListingHeading) + '\n' + listing.defaultName.toUtf8() + '\n';
    for (const QString& name : listing.names)
        bytes += name.toUtf8() + '\n';
    return bytes;
}

std::optional<PrinterListing> DecodePrinterListing(const QByteArray& bytes)
{
    // The last newline is required, then taken off so that split leaves no empty piece at the end.
    // With no default printer and one name, the bytes are heading, empty line, name: three lines,
    // the fewest accepted.
    if (!bytes.endsWith('\n'))
        return std::nullopt;
    QList<QByteArray> lines = bytes.chopped(1).split('\n');
    if (lines.size() < 3 || lines.constFirst() != kListingHeading)
        return std::nullopt;
    PrinterListing listing;
    listing.defaultName = QString::fromUtf8(lines.at(1));
    for (qsizetype at = 2; at < lines.size(); ++at) {
        if (lines.at(at).isEmpty())
            return std::nullopt;
        listing.names << QString::fromUtf8(lines.at(at));
    }
    if (!listing.names.contains(PdfPrinterName()))
        return std::nullopt;
    return listing;
}

int WritePrinterListing(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"divez"_s);
    SendQtMessagesToLog();
    QCoreApplication::setOrganizationName(u"divez"_s);
    const QByteArray bytes = EncodePrinterListing(ReadSystemPrinterListing());
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    // Bytes may sit in the stdio buffer until the flush, so a failed write can show only here;
    // exit status 1 then makes the reader drop the listing.
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<PrinterListing> ReadPrinterListingOf(const char* program, int waitMs)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        LogFailure(u"プリンターの一覧"_s, u"pipe: %1"_s.arg(errno));
        return std::nullopt;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipeEnds[1], STDOUT_FILENO);
    // Its standard error is this process's (the Qt messages of both go to
    // the program's log); nothing else of this process's goes with it: the
    // workplace file, its lock, the window system's connection.
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    char* const args[] = {const_cast<char*>(program), const_cast<char*>(kPrinterListingOption), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, &files, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&files);
    // The child holds its own copy of the write end; while this one stayed open, read would never
    // report end of file.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        LogFailure(u"プリンターの一覧"_s, u"posix_spawn %1: %2"_s.arg(QString::fromLocal8Bit(program)).arg(spawned));
        return std::nullopt;
    }
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    bool late = false;
    while (!ended) {
        // The limit covers the whole reading, not each poll: with 20000 ms allowed and 15000 gone,
        // the next poll waits at most 5000.
        const qint64 left = waitMs - clock.elapsed();
        if (left <= 0) {
            late = true;
            break;
        }
        pollfd wanted{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&wanted, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            late = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            ended = got == 0;
        else
            bytes.append(buffer, got);
        if (got < 0)
            break;
    }
    close(pipeEnds[0]);
    // Without end of file the child may still be running, and the waitpid below would block on it.
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status, as a child killed for lateness would otherwise be logged only by
    // the status the kill left.
    if (late) {
        LogFailure(u"プリンターの一覧"_s, u"no listing within %1 ms"_s.arg(waitMs));
        return std::nullopt;
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        LogFailure(u"プリンターの一覧"_s, u"the listing process ended with status %1"_s.arg(status));
        return std::nullopt;
    }
    std::optional<PrinterListing> listing = DecodePrinterListing(bytes);
    if (!listing)
        LogFailure(u"プリンターの一覧"_s, u"the listing process wrote no listing"_s);
    return listing;
}

}  // namespace divez
