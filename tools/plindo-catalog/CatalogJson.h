#pragma once

#include "catalog/SystemWallpaperItem.h"

#include <QJsonArray>
#include <QJsonObject>

// A catalog entry as JSON: every field by its name, kinds and collections by raw value, URLs as
// text, absent optionals as null.
QJsonObject catalogItemJson(const plindo::SystemWallpaperItem& item);
QJsonArray catalogListingJson(const QList<plindo::SystemWallpaperItem>& items);
