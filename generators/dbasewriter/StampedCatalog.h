#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Catalogs of a million records for the benchmarks, written without holding them: the header
// and one template record come from catalogWriter() with `templateRow` (catalogRow()'s order of
// the ten columns); record i is the template with `stamp(i, record)` applied; they go to the
// file in blocks of about 8 MiB, followed by the end marker. Throws std::runtime_error when the
// file cannot be written.
void writeStampedCatalog(const QString& path, const QList<QString>& templateRow, int records,
                         const std::function<void(int, QByteArray&)>& stamp);

// The catalog of the window and start-up benchmarks: "Programm 0", "Programm 1", ..., by
// "Ein Autor", with a description that wraps; SYSTEM 1, 2, 3 and TYP 1, 2, 3, 4 in turn.
void writeProgrammCatalog(const QString& path, int records);
