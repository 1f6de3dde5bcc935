// The command line: any parameters, looked up for every option the program
// knows, and the help and version requests of the first one.
#include "fuzzinput.h"

#include "front/startup.h"
#include "platform/cmdline.h"
#include "platform/numtext.h"

#include <QStringList>

#include <vector>

namespace {

struct Option {
    char shortName;
    const char* longName;
};
const Option Options[] = {
    {'l', "left"},  {'u', "upper"},   {'a', "address"},   {'p', "port"},
    {'t', "title"}, {'c', "connect"}, {'n', "noconnect"},
};

void CheckOption(const QStringList& params, const Option& o)
{
    const QChar shortName = QLatin1Char(o.shortName);
    const QString longName = QLatin1String(o.longName);
    bool isLong = false;
    const int at = FindOptionIndex(params, shortName, longName, &isLong);
    const QString value = GetOptionValue(params, shortName, longName);
    FUZZ_CHECK(HasOption(params, shortName, longName) == (at >= 0));
    if (at < 0) {
        FUZZ_CHECK(value.isEmpty());
        return;
    }
    const QString& param = params.at(at);
    FUZZ_CHECK(param.size() >= 2 && param.startsWith(QLatin1Char('-')));
    FUZZ_CHECK(isLong == param.startsWith(QStringLiteral("--")));
    // The last one counts: none after it names the option.
    FUZZ_CHECK(FindOptionIndex(params.mid(at + 1), shortName, longName) < 0);
    if (isLong) {
        const int eq = param.indexOf(QLatin1Char('='));
        FUZZ_CHECK(value == (eq < 0 ? QString() : param.mid(eq + 1)));
    } else if (!value.isEmpty()) {
        FUZZ_CHECK(at + 1 < params.size() && value == params.at(at + 1));
        FUZZ_CHECK(!value.startsWith(QLatin1Char('-')));
    }
    // Positions take any text: what is no whole number places at 10.
    (void)StrToIntDef(value, 10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Parameters are separated by NUL bytes, as they arrive in argv.
    std::vector<QByteArray> args{QByteArray("ampdesk")};
    QByteArray current;
    for (std::size_t i = 0; i < size && args.size() < 33; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    args.push_back(current);
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const QStringList params = ParamsFromArgv(int(args.size()), argv.data());
    FUZZ_CHECK(params.size() == int(args.size()) - 1);
    for (const Option& o : Options)
        CheckOption(params, o);

    const std::optional<QString> info = InfoRequestText(params.value(0));
    FUZZ_CHECK(info.has_value()
               == (params.value(0).contains(QLatin1Char('?')) || params.value(0) == QLatin1String("-v")));
    return 0;
}
