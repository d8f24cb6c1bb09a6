// Coverage-guided fuzzing of the body-file reader (libFuzzer, with address
// and undefined-behaviour checks): any input either reads, and what was read
// writes and reads again with the same text, or is refused with a message
// and leaves the document as it was. Built and run by scripts/fuzz.
#include "core/payroll/rtf_document.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication* App()
{
    static int argc = 1;
    static char name[] = "rtf_fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    App();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("keep"));
    const auto read = divez::ReadRtf(input, doc);
    if (!read) {
        if (read.error.isEmpty() || doc.toPlainText() != QStringLiteral("keep"))
            std::abort();
        return 0;
    }
    QTextDocument again;
    if (!divez::ReadRtf(divez::WriteRtf(doc), again) || again.toPlainText() != doc.toPlainText())
        std::abort();
    return 0;
}
