#pragma once

// The start every bench program makes: offscreen unless a platform is
// named, folders of its own so that nothing of a real user's is touched,
// the program folder (schema scripts, the sample) found beside bench/, and
// for the screen benches the application set up as divez sets it up.

#include "core/printing/print_canvas.h"
#include "ui/button_enter.h"
#include "ui/date_typing.h"
#include "ui/japanese_language.h"
#include "ui/number_typing.h"
#include "ui/window_style.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace divez::bench {

// Made before the application: the platform and the bench's own folders,
// kept while it lives.
class BenchFolders {
public:
    BenchFolders()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("DIVEZ_USER_DIR", user_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", user_.filePath(QStringLiteral("config")).toLocal8Bit());
    }
    // Once the application is made: the build's program folder beside
    // bench/, unless one is named already.
    static void FindProgramFolder()
    {
        if (qEnvironmentVariableIsEmpty("DIVEZ_PROGRAM_DIR"))
            qputenv("DIVEZ_PROGRAM_DIR", QDir(QCoreApplication::applicationDirPath())
                                             .absoluteFilePath(QStringLiteral("../bin"))
                                             .toLocal8Bit());
    }

private:
    QTemporaryDir user_;
};

// The application as divez sets it up: its language (the date boxes' texts
// and the locale they parse with), its key filters, its style and its print
// fonts, so each screen paints and steps as the user's does.
inline void SetUpAsDivez(QApplication& app)
{
    InstallJapaneseLanguage().Ignore();
    AcceptTypedDatesEverywhere(&app);
    AcceptFullWidthNumbersEverywhere(&app);
    PressFocusedButtonsOnEnter(&app);
    InstallWindowStyle();
    InstallPrintFontSubstitutes();
}

// The benchmarks registered so far, as the command line picks them.
inline void RunBenchmarks(int* argc, char** argv)
{
    benchmark::Initialize(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

}  // namespace divez::bench
