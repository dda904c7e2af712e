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
    // The section whose header sits flush with the top of the list, where it is always listed
    // first; every other header keeps a gap above it.
    Q_PROPERTY(QString flushSection READ flushSection CONSTANT)
public:
    enum Role {
        SectionRole = Qt::UserRole + 1,
        CollectionIdRole,
        TitleRole,
        CountRole,
        SelectedRole
    };

    // The release collections' section, listed first when present.
    static inline const QString releaseSection = QStringLiteral("macOS");
    static inline const QString collectionsSection = QStringLiteral("Collections");

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<SidebarRow> rows);
    const QList<SidebarRow>& rows() const { return rows_; }
    static QString flushSection() { return releaseSection; }

private:
    QList<SidebarRow> rows_;
};

} // namespace plindo
