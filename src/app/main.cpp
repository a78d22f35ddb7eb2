// talveros: the desktop host of the LED fan display.
#include "app/app_options.h"
#include "app/application.h"
#include "app/stop_signals.h"
#include "decode/heap_arenas.h"
#include "decode/media_library.h"
#include "i18n/catalogue.h"
#include "i18n/locale_choice.h"
#include "protocol/wire_log.h"
#include "ui/app_resources.h"
#include "ui/widget_dialog_service.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    using namespace talveros;
    limitHeapArenas();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // Before any window: --help and --version work without a display.
    const app::ParsedCommandLine command = app::parseCommandLine(arguments);
    switch (command.action) {
    case app::ParsedCommandLine::Action::help:
        std::fputs(app::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case app::ParsedCommandLine::Action::version:
        std::fputs(app::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case app::ParsedCommandLine::Action::usageError:
        std::fprintf(stderr, "talveros: %s\n(talveros --help lists the options)\n",
                     command.error.toLocal8Bit().constData());
        return 2;
    case app::ParsedCommandLine::Action::run:
        break;
    }

    if (!command.options.verbose && !WireLog::enabledByEnvironment()) {
        quietVideoReaderLogs();
    }
    // A fan that drops the connection must not end the program through a write to a closed socket.
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit (ulimit -f) shows up as a failed write with its message, not a killed process.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("talveros"));
    QApplication::setWindowIcon(appIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    // The language of the locale (LC_ALL, LC_MESSAGES, LANG); C and POSIX show the program's own texts.
    i18n::loadSystemCatalogue();
    i18n::loadQtCatalogue(i18n::messagesLocale());

    app::StopSignals stopSignals;
    WidgetDialogService dialogs;
    app::Application program(command.options, dialogs);
    QObject::connect(&stopSignals, &app::StopSignals::stopRequested, &program,
                     &app::Application::requestStop);
    QObject::connect(&program, &app::Application::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    program.start();
    return QApplication::exec();
}
