#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace report {

class Pager;

struct TableColumn {
    QString title;
    double widthMm;
};

// A table under its title, its rows on as many pages as they need, the column titles again at
// the top of each page it continues on. A cell too wide for its column is cut with "…".
void paintTable(Pager& pager, const QString& title, const std::vector<TableColumn>& columns,
                const std::vector<QStringList>& rows);

} // namespace report
