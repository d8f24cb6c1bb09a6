#include "ui/screen_table.h"

#include <algorithm>

namespace divez {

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
    const auto it = factories_.constFind(form);
    return it == factories_.constEnd() ? nullptr : &it.value();
}

QStringList ScreenTable::Forms() const
{
    QStringList forms = factories_.keys();
    std::sort(forms.begin(), forms.end());
    return forms;
}

}  // namespace divez
