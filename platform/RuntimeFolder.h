#pragma once

#include <QString>

// The folder of the instance lock and the instance channel. Whoever can write into it can
// switch the single-instance rule off or talk to the running instance, so only a folder that
// this user alone owns and enters will do: the desktop session's runtime folder
// (XDG_RUNTIME_DIR) when it is such a folder, else a folder of the program's own under the
// user's cache folder, made for the purpose and checked the same way.
class RuntimeFolder
{
public:
    // From the environment.
    static RuntimeFolder find();
    // From a given session folder (empty: none) and cache folder.
    static RuntimeFolder find(const QString& sessionFolder, const QString& cacheFolder);

    // The fallback's name inside the cache folder.
    static QString fallbackName() { return QStringLiteral("veltrana-runtime"); }

    bool isValid() const { return !m_path.isEmpty(); }
    // Empty when there is no usable folder.
    QString path() const { return m_path; }
    // Why there is no usable folder; empty when there is one.
    QString problem() const { return m_problem; }

    // Empty when the path names a folder of this user with mode 0700 that is not a symbolic
    // link, else what is wrong with it.
    static QString privacyProblem(const QString& path);

private:
    QString m_path;
    QString m_problem;
};
