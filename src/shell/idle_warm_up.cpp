#include "shell/idle_warm_up.h"

#include "core/printing/printer_catalog.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace divez {

namespace {

// The fonts of the screens' grids, as the screens set them: the month
// calendar's MS UI Gothic 9 pt (IPAPGothic where it is not installed),
// the schedule book's IPAPGothic 9 pt, and the window's own font at 9 pt
// (the work record, the day status view), each also bold as their
// headings draw it.
QList<QFont> GridFonts()
{
    QFont cell(u"MS UI Gothic"_s);
    cell.setFamilies({u"MS UI Gothic"_s, u"IPAPGothic"_s});
    cell.setPointSize(9);
    cell.setWeight(QFont::Normal);
    QFont book(u"IPAPGothic"_s, 9);
    QFont plain = QApplication::font();
    plain.setPointSizeF(9);
    // A grid's headings are drawn in its font made bold.
    QFont cellBold = cell;
    cellBold.setBold(true);
    QFont plainBold = plain;
    plainBold.setBold(true);
    return {cell, cellBold, book, plain, plainBold};
}

// What the grids draw in nearly every cell: digits and times, the week's
// days, the kana of names and the words of the headings.
QString CommonText()
{
    return u"0123456789:/-()（）年月日曜火水木金土休出勤退時刻分計合名前社員番号"_s
           u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"_s
           u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"_s;
}

// Loads the font's engines (with the fallback its kana and kanji need) and
// renders the common glyphs once into an image of the window's own pixel
// format, so the glyph cache a screen's first paint uses already holds them.
void WarmFont(const QFont& font)
{
    const QString text = CommonText();
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    QImage image(qMax(1, width), qMax(1, metrics.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(0, metrics.ascent(), text);
}

#if defined(__GLIBC__)
// A screen's first opening grows the heap by several megabytes, and every
// new page of it is a fault on the window's thread; later openings reuse
// what the first one freed. The heap is grown and touched beforehand: one
// large block freed at once lets the allocator keep blocks up to its size
// in the heap rather than mapping each anew (its own rule after such a
// free), and a block of the screens' size is then taken from the heap,
// touched page by page on a thread of its own, and freed into the heap.
constexpr size_t kKeptBlockBytes = size_t(16) << 20;
constexpr size_t kTouchedBytes = size_t(12) << 20;

struct HeapTouch {
    HeapTouch() = default;
    HeapTouch(const HeapTouch&) = delete;
    HeapTouch& operator=(const HeapTouch&) = delete;
    // A warm-up ended before its last piece (the window closed at once).
    ~HeapTouch()
    {
        if (thread.joinable())
            thread.join();
        std::free(block);
    }
    void* block = nullptr;
    std::thread thread;
};

void BeginHeapTouch(const std::shared_ptr<HeapTouch>& touch)
{
    // Through a volatile pointer, so the pair is not optimised away.
    void* volatile kept = std::malloc(kKeptBlockBytes);
    std::free(kept);
    touch->block = std::malloc(kTouchedBytes);
    if (!touch->block)
        return;
    auto* bytes = static_cast<volatile char*>(touch->block);
    touch->thread = std::thread([bytes] {
        for (size_t at = 0; at < kTouchedBytes; at += 4096)
            bytes[at] = 0;
    });
}

void EndHeapTouch(const std::shared_ptr<HeapTouch>& touch)
{
    if (touch->thread.joinable())
        touch->thread.join();
    std::free(touch->block);
    touch->block = nullptr;
}
#endif

}  // namespace

IdleWarmUp::IdleWarmUp(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { RunNext(); });
}

void IdleWarmUp::Add(std::function<void()> piece)
{
    pieces_.push_back(std::move(piece));
}

void IdleWarmUp::Start(int delayMs)
{
    if (started_)
        return;
    started_ = true;
    if (!pieces_.empty())
        timer_.start(delayMs);
}

void IdleWarmUp::RunNext()
{
    if (next_ >= pieces_.size())
        return;
    pieces_[next_++]();
    if (next_ < pieces_.size())
        timer_.start(kPauseMs);
}

void AddScreenWarmUps(IdleWarmUp& warmUp, SystemPrinterCatalog& printers)
{
    warmUp.Add([&printers] { printers.ReadAhead(); });
#if defined(__GLIBC__)
    auto touch = std::make_shared<HeapTouch>();
    warmUp.Add([touch] { BeginHeapTouch(touch); });
#endif
    // The fonts are taken as they are when their piece runs.
    for (qsizetype i = 0; i < GridFonts().size(); ++i)
        warmUp.Add([i] { WarmFont(GridFonts().at(i)); });
#if defined(__GLIBC__)
    // Touched meanwhile beside the window.
    warmUp.Add([touch] { EndHeapTouch(touch); });
#endif
}

}  // namespace divez
