#pragma once

#include "generators/dbasewriter/CatalogFixture.h"
#include "platform/CurrentDirectory.h"
#include "tests/support/ControlLookup.h"
#include "tests/support/FakeDisc.h"
#include "tests/support/RecordingStarter.h"
#include "ui/MainWindow.h"
#include "ui/PictureWindow.h"
#include "ui/SearchDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class CatalogList;

// Changes the directory for real (so started programs and errors are real) and remembers
// where it was asked to go.
class RecordingCurrentDirectory : public CurrentDirectory
{
public:
    void set(const QString& hostPath) override
    {
        CurrentDirectory::set(hostPath);
        lastSet = hostPath;
    }
    QString lastSet;
};

// The main window on a disc of its own holding the given catalog, built and opened as start-up
// builds it: openCatalog has run, the search dialog (a dialog of the main window) and the
// picture window are handed in, programs are recorded instead of started, and the current
// directory can be replaced by one that fails. The window is shown unless told otherwise; the
// process's current directory is put back when the fixture goes.
struct MainWindowFixture
{
    enum class Showing { Shown, Hidden };

    explicit MainWindowFixture(const QList<CatalogEntry>& entries,
                               CurrentDirectory* otherCurrentDirectory = nullptr,
                               Showing showing = Showing::Shown);
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    FakeDisc disc;
    RecordingStarter starter;
    RecordingCurrentDirectory currentDirectory;
    std::unique_ptr<MainWindow> form;
    QString startDirectory;

    // The windows handed to the main window as start-up hands them in.
    SearchDialog* searchDialog() const { return m_searchDialog; }
    PictureWindow* pictureWindow() const { return m_pictureWindow.get(); }

    // A control of the main window by its object name.
    template <class T> T* find(const char* name) const { return control<T>(*form, name); }
    CatalogTable& table() const { return form->table(); }
    CatalogList* list() const;
    // The name in the detail panel.
    QString shownName() const;
    // Makes the entry at this position of the view current.
    void select(int position) const;
    // What was started, with host paths on the disc written as "<disc>/...".
    QStringList started() const { return disc.onDisc(starter.started); }

    // Entries "Eintrag 1" .. "Eintrag n" of the first category, by "Autor n", version "1.n",
    // platforms 1, 2, 3 in turn.
    static QList<CatalogEntry> numbered(int count);

private:
    QPointer<SearchDialog> m_searchDialog; // owned by the main window
    std::unique_ptr<PictureWindow> m_pictureWindow;
};
