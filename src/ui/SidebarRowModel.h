#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace plindo {

// One collection row of the browser's sidebar.
struct SidebarRow {
    QString section;      // "macOS" or "Collections"
    QString collectionId; // the collection's raw value
    QString title;
    int count = 0; // entries of the whole catalog in the collection; search does not change it
    bool isSelected = false;

    bool operator==(const SidebarRow&) const = default;
};

// The sidebar's rows in order, grouped by `section` (a section without rows is left out). Main
// thread only.
class SidebarRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SystemWallpaperBrowserModel")
public:
    enum Role {
        SectionRole = Qt::UserRole + 1,
        CollectionIdRole,
        TitleRole,
        CountRole,
        SelectedRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<SidebarRow> rows);
    const QList<SidebarRow>& rows() const { return rows_; }

private:
    QList<SidebarRow> rows_;
};

} // namespace plindo
