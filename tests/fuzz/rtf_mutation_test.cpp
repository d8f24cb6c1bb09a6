// Random mutations of valid body files must never crash the reader or leave
// a half-read document: each either reads or is refused with a message. The
// run is bounded (a fixed seed and count) so it takes a few seconds; the
// coverage-guided fuzzer beside it (scripts/fuzz) runs the same check for
// as long as it is given.
#include "core/payroll/rtf_document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextDocument>

namespace divez {
namespace {

QList<QByteArray> Seeds()
{
    QList<QByteArray> seeds;
    const QDir dir(QStringLiteral(DIVEZ_TEST_DATA_DIR "/corpus/rtf"));
    for (const QString& name : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            seeds.append(f.readAll());
    }
    return seeds;
}

QByteArray Mutate(QByteArray data, QRandomGenerator& rng)
{
    static const QList<QByteArray> tokens{"{", "}", "\\", "\\'", "\\u", "\\u-1", "\\uc9", "\\bin9999",
                                          "\\pict", "\\object", "\\objdata", "\\result", "\\*",
                                          "\\fonttbl", "\\colortbl", "\\f99", "\\fs-5", "\\cf1000",
                                          "\\'8", "\\par", "\\ansicpg932", "\\fcharset128",
                                          "\\pngblip ", "89504e47", "\\u99999999999"};
    const int edits = 1 + int(rng.bounded(8));
    for (int e = 0; e < edits; ++e) {
        const int at = data.isEmpty() ? 0 : int(rng.bounded(quint32(data.size())));
        switch (rng.bounded(5)) {
        case 0:
            data.insert(at, tokens[int(rng.bounded(quint32(tokens.size())))]);
            break;
        case 1:
            if (!data.isEmpty())
                data[at] = char(rng.bounded(256));
            break;
        case 2:
            data.remove(at, int(rng.bounded(16)));
            break;
        case 3:
            data.truncate(at);
            break;
        default:
            data.insert(at, data.mid(int(rng.bounded(quint32(data.size() + 1))), 32));
            break;
        }
    }
    return data;
}

TEST(RtfMutation, MutatedFilesReadOrAreRefused)
{
    const QList<QByteArray> seeds = Seeds();
    ASSERT_FALSE(seeds.isEmpty());
    QRandomGenerator rng(20240617);
    for (int i = 0; i < 50000; ++i) {
        const QByteArray input = Mutate(seeds[int(rng.bounded(quint32(seeds.size())))], rng);
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("keep"));
        const auto r = ReadRtf(input, doc);
        if (!r) {
            ASSERT_FALSE(r.error.isEmpty());
            ASSERT_EQ(doc.toPlainText(), QStringLiteral("keep")) << "case " << i;
        } else {
            // What was read writes and reads again.
            QTextDocument again;
            ASSERT_TRUE(ReadRtf(WriteRtf(doc), again)) << "case " << i;
            ASSERT_EQ(again.toPlainText(), doc.toPlainText()) << "case " << i;
        }
    }
}

}  // namespace
}  // namespace divez
