#pragma once
// File dialog filters written the Windows way ("Text(*.txt)|*.txt|All(*.*)|*.*|") as Qt's name
// filters. Patterns match either letter case (a card's files are often named in capitals, a
// camera's in small letters) and "*.*" means every file, as it does there.
#include <QStringList>

#include <string_view>

namespace talveros {

// One Qt filter per description and pattern pair: "Text(*.txt) (*.txt *.TXT)". The pattern part is
// meant to be hidden by the dialog (QFileDialog::HideNameFilterDetails), so the description reads
// as written.
QStringList qtNameFilters(std::string_view windowsFilter);

} // namespace talveros
