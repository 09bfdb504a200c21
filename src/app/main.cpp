/*
 * Starts the desktop program: it names the application to Qt, claims the data folder, and only
 * then builds the application and enters the event loop. A start that finds the folder already
 * claimed returns before the application object exists.
 */
#include "app/application.h"
#include "app/main_window.h"
#include "shell/single_instance.h"
#include "store/data_folder.h"
#include "store/diagnostic_log.h"

#include <QApplication>
#include <QMessageBox>

#include <optional>

namespace {

// Brings the window forward when a later start hands over to this one.
void bringForward(QWidget& window)
{
    // Clears just the minimized bit, so a window that was maximized before comes back maximized.
    if (window.isMinimized()) {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    }
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    QApplication::setApplicationVersion(QStringLiteral(QM_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("quellmark.app"));
    QApplication::setDesktopFileName(QStringLiteral("com.quellmark.desktop"));

    // One window per data folder, decided before anything opens the journal or the local store.
    std::optional<qm::SingleInstance> instance;
    // Without a folder path there is nothing to claim: instance stays empty and the start goes on
    // without the check.
    if (auto folder = qm::dataFolderPath()) {
        instance.emplace(QString::fromStdString(folder->string()));
        switch (instance->claim()) {
        case qm::SingleInstance::Claim::Primary:
            break;
        case qm::SingleInstance::Claim::HandedOver:
            return 0;
        case qm::SingleInstance::Claim::Unanswered: {
            const QString message =
                QStringLiteral(
                    "Quellmark is already running with the data folder %1, but that window does not "
                    "answer. This start has not opened your journal, so nothing was changed. Close the "
                    "other Quellmark window (or end its process) and start Quellmark again.")
                    .arg(instance->folder());
            qm::logDiagnostic("Quellmark: another window holds the data folder and does not answer: " +
                              instance->folder().toStdString());
            QMessageBox::warning(nullptr, QStringLiteral("Quellmark is already running"), message);
            return 1;
        }
        }
    }

    // Declared after instance, so it is destroyed first and the claim object outlives the
    // application's teardown.
    qm::Application quellmark;
    if (instance) {
        // The window is the connection's context object, so the lambda, which refers to quellmark,
        // is disconnected when the window is destroyed.
        QObject::connect(&*instance, &qm::SingleInstance::activationRequested, &quellmark.window(),
                         [&quellmark] { bringForward(quellmark.window()); });
    }
    return QApplication::exec();
}
