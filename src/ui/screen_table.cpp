/*
 * Gives a screen the main window's state or size, and maps form names to the factories that build
 * the screens. Both Add() overloads write to one hash, where a later entry replaces an earlier
 * one, and Find() hands out a pointer into that hash.
 */
#include "ui/screen_table.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace divez {
namespace {

constexpr int kTwipsPerPixel = 15;  // the stored geometry is in twips

}  // namespace

void TakeMainWindowGeometry(QWidget* screen, const SessionState* session)
{
    if (!screen || !session)
        return;
    // Twips become whole pixels: 9600 by 7200 gives 640 by 480.
    const MainGeometry& g = session->Geometry;
    if (g.State == WindowState::Maximised)
        screen->setWindowState(screen->windowState() | Qt::WindowMaximized);
    else if (g.State == WindowState::Normal && g.Width > 0 && g.Height > 0)
        screen->resize(g.Width / kTwipsPerPixel, g.Height / kTwipsPerPixel);
}

int ShownWidth(const QWidget* screen)
{
    if ((screen->windowState() & Qt::WindowMaximized) && screen->screen())
        return screen->screen()->availableGeometry().width();
    return screen->width();
}

void ScreenTable::Add(const QString& form, ScreenFactory factory)
{
    factories_.insert(form, std::move(factory));
}

void ScreenTable::Add(const QStringList& forms, const ScreenFactory& factory)
{
    for (const QString& form : forms)
        factories_.insert(form, factory);
}

const ScreenFactory* ScreenTable::Find(const QString& form) const
{
    // The pointer holds only until the table changes: a later Add() may move the entries.
    const auto it = factories_.constFind(form);
    return it == factories_.constEnd() ? nullptr : &it.value();
}

QStringList ScreenTable::Forms() const
{
    // A hash gives its keys in no fixed order, hence the sort.
    QStringList forms = factories_.keys();
    std::sort(forms.begin(), forms.end());
    return forms;
}

}  // namespace divez
