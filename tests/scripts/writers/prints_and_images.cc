// Prints, images and documents written by name.
#include <QImage>
#include <QImageWriter>
#include <QPdfWriter>
#include <QPrinter>

void PrintsAndImages(const QString& path, QPrinter& printer, QImage& image, QPixmap& pixmap, QPicture& picture,
                     QBuffer& buffer, QPainter& painter, QWidget* parent)
{
    auto writer = std::make_unique<QPdfWriter>(path);  // writes: PDF or printer file
    QPdfWriter named(path);  // writes: PDF or printer file
    QPdfWriter* pointer = new QPdfWriter(path);  // writes: PDF or printer file
    printer.setOutputFileName(path);  // writes: PDF or printer file
    QPrintDialog dialog(&printer, parent);  // writes: PDF or printer file
    auto inMemory = std::make_unique<QPdfWriter>(&buffer);
    QPdfWriter alsoInMemory(&buffer);
    QPdfWriter* device = inMemory.get();

    image.save(path, "PNG");  // writes: image or document file
    pixmap.save(path);  // writes: image or document file
    picture.save(path);  // writes: image or document file
    QImageWriter imageWriter(path);  // writes: image or document file
    QTextDocumentWriter documentWriter(path);  // writes: image or document file
    QSvgGenerator generator;  // writes: image or document file
    image.save(&buffer, "PNG");
    painter.save();
    painter.restore();

    Inform(parent, PdfWrittenMessage(path));  // writes: PDF told written
}
