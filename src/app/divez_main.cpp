#include "data/server_address.h"
#include "data/storage_failure.h"
#include "data/workplace_copy.h"
#include "data/program_log.h"
#include "shell/divez_start.h"
#include "shell/printer_listing_child.h"
#include "workplace/server_passwords.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstring>

namespace {

const char kCopyWorkplaceOption[] = "--copy-workplace";

// A workplace as the command's lines name it: never a password.
QString NamedOnScreen(const QString& pathOrUri)
{
    const QString name = divez::PasswordFreeWorkplaceName(pathOrUri);
    return name.isEmpty() ? divez::WorkplaceDisplayName(pathOrUri) : name;
}

// divez --copy-workplace SOURCE TARGET: copies a workplace (a file or a
// server URI) into a new file or an empty server database, for
// administrators and scripts. No window: it runs where no display is.
// One line per table on stdout as each is copied, a last line with the
// total; 0 only when every row arrived, else the cause on stderr.
int CopyWorkplaceCommand(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Taken before the command line, which every user of the machine can
    // read, loses the passwords a URI carries.
    const QStringList args = QCoreApplication::arguments();
    divez::HidePasswordsOnCommandLine(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("divez"));
    divez::SendQtMessagesToLog();
    QCoreApplication::setOrganizationName(QStringLiteral("divez"));
    divez::InstallServerPasswordSource();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 4 || args.at(2).isEmpty() || args.at(3).isEmpty()) {
        err << "使い方: divez --copy-workplace コピー元 コピー先\n"
               "  コピー元・コピー先は、ワークプレースのファイル（.qrd）か、"
               "postgresql://ユーザー名@ホスト名:ポート/データベース名\n"
               "  コピー先のファイルはまだないこと、コピー先のデータベースは空であることが必要です。\n";
        return 2;
    }
    const QString source = args.at(2);
    const QString target = args.at(3);

    // The line of a table is written once its last row has been copied:
    // when the next table starts, and for the last table at the end.
    QString table;
    qint64 done = 0;
    qint64 total = -1;
    const auto tableLine = [&out, &table, &done, &total] {
        if (!table.isEmpty())
            out << table << ": " << done << '/' << total << " 行\n" << Qt::flush;
    };
    const auto progress = [&](const divez::CopyProgress& p) {
        if (p.table != table) {
            tableLine();
            table = p.table;
        }
        done = p.rowsDone;
        total = p.rowsTotal;
        return true;
    };
    const divez::Result<divez::CopyOutcome> copied = divez::CopyWorkplace(source, target, progress);
    if (!copied) {
        err << "ワークプレースをコピーできませんでした。\n"
            << divez::ShownFailure(copied.error, QStringLiteral("ワークプレースのコピー")) << '\n';
        return 1;
    }
    tableLine();
    if (total >= 0 && copied->rows != total) {
        err << "ワークプレースのコピーが最後まで終わりませんでした（" << copied->rows << '/' << total
            << " 行）。\n";
        return 1;
    }
    out << "コピーしました: " << copied->rows << " 行（" << NamedOnScreen(source) << " → "
        << NamedOnScreen(target) << "）\n"
        << Qt::flush;
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    // The headless commands are told apart before any window system is
    // asked for, so they run on a machine without a display.
    if (argc >= 2 && std::strcmp(argv[1], kCopyWorkplaceOption) == 0)
        return CopyWorkplaceCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], divez::kPrinterListingOption) == 0)
        return divez::WritePrinterListing(argc, argv);

    divez::DivezStartHooks hooks;
    // This very program, as it runs (wherever its file has gone since).
    hooks.printerListingProgram = "/proc/self/exe";
    return divez::RunDivez(argc, argv, hooks);
}
