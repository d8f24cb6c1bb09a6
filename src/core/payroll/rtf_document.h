#pragma once
// Body files in rich-text format: a reader and a writer for the part of RTF
// the body editor produces and common word processors write — fonts, sizes,
// bold, italic, underline, strikethrough, colours, alignment, paragraphs,
// line breaks, CP932 and \u text, and PNG/JPEG pictures.
//
// Embedded objects (\object with \objdata) are never run or handed to another
// program: their data is skipped as inert bytes and a picture the file keeps
// as the object's rendering (\result) is shown, else a placeholder text.

#include "data/result.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace divez {

// Placeholder text shown where a file holds an object or picture kind that
// cannot be shown.
inline constexpr const char16_t* kRtfObjectPlaceholder = u"［埋め込みオブジェクト］";
inline constexpr const char16_t* kRtfPicturePlaceholder = u"［図］";

// Deepest group nesting read; deeper files are refused.
inline constexpr int kRtfMaxDepth = 100;

// Reads RTF into `document`, replacing its content. On failure the document
// is left exactly as it was and the error says why in Japanese.
Result<> ReadRtf(const QByteArray& rtf, QTextDocument& document);

// Writes the document as RTF (ANSI code page 932, \u for text).
QByteArray WriteRtf(const QTextDocument& document);

// File forms. Reading refuses files over 64 MB; writing goes to a temporary
// file renamed into place, so a failed save leaves the old file whole.
Result<> LoadRtfFile(const QString& path, QTextDocument& document);
Result<> SaveRtfFile(const QString& path, const QTextDocument& document);

}  // namespace divez
