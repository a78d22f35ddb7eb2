#include "app/app_options.h"

#include "talveros_version.h"

#include "protocol/device_types.h"

#include <QCommandLineParser>

namespace talveros::app {
namespace {

std::optional<int> integerIn(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace

QString helpText() {
    QString types;
    for (const auto& info : listedDeviceTypes()) {
        types +=
            QStringLiteral("  %1  %2\n").arg(info.type, 2).arg(QString::fromStdString(modelLabel(info.type)));
    }
    return QStringLiteral(
               "usage: talveros [--host ADDR] [--port N] [--silence-limit SECS] [--type T] [--verbose]\n"
               "\n"
               "The desktop host of the LED fan display: connects to the fan, shows and plays its\n"
               "videos, remote-controls it, converts videos into its .BIN format and uploads them.\n"
               "\n"
               "  --host ADDR   the fan's address (default 192.168.4.1, the fan's own access point)\n"
               "  --port N      the fan's TCP port, 1 to 65535 (default 20320)\n"
               "  --silence-limit SECS\n"
               "                a fan that has sent nothing for SECS seconds counts as lost, 1 to 86400\n"
               "                (the fan reports every 0.5 s; default 10)\n"
               "  --type T      the fan model, instead of asking at start-up:\n") +
           types +
           QStringLiteral(
               "  --verbose     dump every byte on the wire in hex on stderr (TALVEROS_LOG=wire too)\n"
               "  --help        this text\n"
               "  --version     the program's version\n");
}

QString versionText() {
    return QString::fromStdString("talveros " + talveros::versionText() + "\n");
}

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption host(QStringLiteral("host"), QString(), QStringLiteral("ADDR"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("N"));
    const QCommandLineOption type(QStringLiteral("type"), QString(), QStringLiteral("T"));
    const QCommandLineOption silence(QStringLiteral("silence-limit"), QString(), QStringLiteral("SECS"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({host, port, silence, type, verbose, help, version});

    ParsedCommandLine result;
    const auto refuse = [&](const QString& why) {
        result.action = ParsedCommandLine::Action::usageError;
        result.error = why;
        return result;
    };
    if (!parser.parse(arguments)) {
        return refuse(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return refuse(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().front()));
    }
    if (parser.isSet(help)) {
        result.action = ParsedCommandLine::Action::help;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ParsedCommandLine::Action::version;
        return result;
    }
    AppOptions& options = result.options;
    if (parser.isSet(host)) {
        const QString address = parser.value(host).trimmed();
        if (address.isEmpty()) {
            return refuse(QStringLiteral("--host needs an address"));
        }
        options.settings.deviceHost = address.toStdString();
    }
    if (parser.isSet(port)) {
        const auto number = integerIn(parser.value(port), 1, 65535);
        if (!number) {
            return refuse(QStringLiteral("--port takes a port number from 1 to 65535, not \"%1\"")
                              .arg(parser.value(port)));
        }
        options.settings.controlPort = *number;
        options.settings.uploadPort = *number;
    }
    if (parser.isSet(silence)) {
        const auto limit = parseSilenceLimit(parser.value(silence).toStdString());
        if (!limit) {
            return refuse(
                QStringLiteral("%1 \"%2\"").arg(QLatin1String(silenceLimitRefusal), parser.value(silence)));
        }
        options.settings.silenceLimit = *limit;
    }
    if (parser.isSet(type)) {
        const auto number = integerIn(parser.value(type), 0, 254);
        if (!number || deviceTypeInfo(static_cast<std::uint8_t>(*number)) == nullptr) {
            return refuse(QStringLiteral("--type takes a listed fan model (see --help), not \"%1\"")
                              .arg(parser.value(type)));
        }
        options.deviceType = static_cast<std::uint8_t>(*number);
    }
    options.verbose = parser.isSet(verbose);
    return result;
}

} // namespace talveros::app
