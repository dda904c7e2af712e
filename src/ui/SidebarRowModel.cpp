/*
 * Presents the sidebar's rows to QML as a flat list model, with one role per SidebarRow field;
 * Qt::DisplayRole also gives the title. setRows chooses between a full reset and per-row change
 * signals.
 */
#include "ui/SidebarRowModel.h"

namespace plindo {

int SidebarRowModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SidebarRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const SidebarRow& row = rows_.at(index.row());
    switch (role) {
    case SectionRole:
        return row.section;
    case CollectionIdRole:
        return row.collectionId;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case CountRole:
        return row.count;
    case SelectedRole:
        return row.isSelected;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarRowModel::roleNames() const {
    return {{SectionRole, "section"},
            {CollectionIdRole, "collectionId"},
            {TitleRole, "title"},
            {CountRole, "count"},
            {SelectedRole, "isSelected"}};
}

// Same shape means the same collection ids and sections at the same positions. Example: a count
// going from 3 to 4 emits dataChanged for that one row, while an added or moved row resets the
// whole model.
void SidebarRowModel::setRows(QList<SidebarRow> rows) {
    bool sameShape = rows.size() == rows_.size();
    for (qsizetype i = 0; sameShape && i < rows.size(); ++i)
        sameShape = rows.at(i).collectionId == rows_.at(i).collectionId &&
                    rows.at(i).section == rows_.at(i).section;
    if (!sameShape) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == rows_.at(i))
            continue;
        rows_[i] = rows.at(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

} // namespace plindo
