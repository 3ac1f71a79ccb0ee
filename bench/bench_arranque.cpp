// The program's start-up beside an empty Qt window, both under one Xvfb server: each repetition
// launches one program and reads the start-up probe's lines (runner/sonda_arranque.h) from its
// output.
//  - launch to the main window mapped, against launch to the empty QMainWindow mapped;
//  - launch to the sign-in screen drawn, against launch to the empty window's first paint drawn.
// The program starts with a data folder already made by an earlier run, the stand-in service on
// loopback and a session bus of the bench's own, as a user's desktop has one: the keychain asks the
// secret service on it (started by the bus at the untimed first start), which holds no session, so
// the sign-in screen follows. Both programs run on that bus, so what Qt itself does over it counts
// on both sides. Without dbus-daemon the bench runs with no bus and says so. The repetitions of the
// four run interleaved in a random order; the ratios are taken from the medians.
//
//   bench_arranque [--benchmark_repetitions=N]

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRepeticiones = 15;
// A start that has not drawn what is waited for by then has failed.
constexpr int kLimiteMs = 60000;

const std::string kBin = QUELVARA_BIN_DIR;
const std::string kFuente = QUELVARA_SOURCE_DIR;

int64_t ahoraNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A child process whose standard output is read through a pipe and whose error output goes to the
// file `errores`; ended (and waited for) with it.
class Proceso
{
public:
    Proceso(const std::vector<std::string> &argumentos, const std::map<std::string, std::string> &entorno,
            const std::string &errores = "/dev/null")
    {
        int tubo[2];
        if (pipe(tubo) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(tubo[1], STDOUT_FILENO);
            close(tubo[0]);
            close(tubo[1]);
            const int destino = ::open(errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (destino >= 0)
                dup2(destino, STDERR_FILENO);
            for (const auto &[clave, valor] : entorno) {
                if (valor.empty())
                    unsetenv(clave.c_str());
                else
                    setenv(clave.c_str(), valor.c_str(), 1);
            }
            std::vector<char *> argv;
            for (const std::string &a : argumentos)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            std::perror(argv[0]);
            _exit(127);
        }
        close(tubo[1]);
        salida_ = tubo[0];
    }
    Proceso(const Proceso &) = delete;
    Proceso &operator=(const Proceso &) = delete;

    ~Proceso()
    {
        close(salida_);
        if (terminado_)
            return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    // The next line of the output, without its end; none when the output closed or `limiteMs` passed.
    std::optional<std::string> linea(int limiteMs = kLimiteMs)
    {
        const int64_t hasta = ahoraNs() + int64_t(limiteMs) * 1000000;
        for (;;) {
            if (const auto fin = leido_.find('\n'); fin != std::string::npos) {
                std::string l = leido_.substr(0, fin);
                leido_.erase(0, fin + 1);
                return l;
            }
            const int64_t queda = (hasta - ahoraNs()) / 1000000;
            if (queda <= 0)
                return std::nullopt;
            pollfd p {salida_, POLLIN, 0};
            if (poll(&p, 1, int(queda)) <= 0)
                continue;
            char buf[512];
            const ssize_t n = read(salida_, buf, sizeof buf);
            if (n <= 0)
                return std::nullopt;
            leido_.append(buf, size_t(n));
        }
    }

    // How the process ended ("exit code 1", "signal 6"), once it has; empty while it runs.
    std::string comoTermino()
    {
        int estado = 0;
        if (!terminado_ && waitpid(pid_, &estado, WNOHANG) == pid_) {
            terminado_ = true;
            estado_ = estado;
        }
        if (!terminado_)
            return {};
        if (WIFSIGNALED(estado_))
            return "signal " + std::to_string(WTERMSIG(estado_));
        return "exit code " + std::to_string(WEXITSTATUS(estado_));
    }

private:
    pid_t pid_ = -1;
    int salida_ = -1;
    std::string leido_;
    bool terminado_ = false;
    int estado_ = 0;
};

// A free loopback port, for the stand-in service.
int puertoLibre()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || getsockname(s, reinterpret_cast<sockaddr *>(&a), &largo) != 0) {
        std::perror("bind");
        std::exit(1);
    }
    const int puerto = ntohs(a.sin_port);
    close(s);
    return puerto;
}

// What every start shares: the X server, the session bus, the stand-in service and a home of their
// own.
struct Banco
{
    std::unique_ptr<Proceso> xvfb;
    std::unique_ptr<Proceso> standin;
    std::unique_ptr<Proceso> bus;
    std::map<std::string, std::string> entorno;
    fs::path casa;
};

Banco *banco = nullptr;

void prepararBanco()
{
    banco = new Banco;
    char plantilla[] = "/tmp/bench-arranque-XXXXXX";
    banco->casa = mkdtemp(plantilla);

    // Xvfb picks a free display and writes its number to the given descriptor (its output here). It
    // must not reset when its last client leaves, as an X server does by default: each start ends
    // as the next one begins, and a start that connects while the server resets is refused or
    // dropped (the program ends before its first frame).
    banco->xvfb = std::make_unique<Proceso>(
            std::vector<std::string> {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1440x900x24",
                                      "-nolisten", "tcp", "-noreset"},
            std::map<std::string, std::string> {});
    const auto pantalla = banco->xvfb->linea(10000);
    if (!pantalla) {
        std::fprintf(stderr, "Xvfb did not start\n");
        std::exit(1);
    }

    // The session bus: its address is written to the given descriptor (its output here).
    std::string bus;
    if (fs::exists("/usr/bin/dbus-daemon")) {
        banco->bus = std::make_unique<Proceso>(
                std::vector<std::string> {"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"},
                std::map<std::string, std::string> {{"HOME", banco->casa.string()}});
        bus = banco->bus->linea(10000).value_or(std::string());
    }
    if (bus.empty())
        std::fprintf(stderr, "no session bus: the keychain has no secret service to ask\n");

    const std::string puerto = std::to_string(puertoLibre());
    banco->standin = std::make_unique<Proceso>(
            std::vector<std::string> {kBin + "/standin", "--port", puerto, "--realtime-port", "0"},
            std::map<std::string, std::string> {});

    const fs::path c = banco->casa;
    for (const char *d : {"config", "data", "cache", "tmp"})
        fs::create_directories(c / d);
    banco->entorno = {
            {"DISPLAY", ":" + *pantalla},
            {"QT_QPA_PLATFORM", "xcb"},
            {"HOME", c.string()},
            {"XDG_CONFIG_HOME", (c / "config").string()},
            {"XDG_DATA_HOME", (c / "data").string()},
            {"XDG_CACHE_HOME", (c / "cache").string()},
            {"TMPDIR", (c / "tmp").string()},
            {"QUELVARA_SERVICE_URL", "http://127.0.0.1:" + puerto},
            {"QT_LOGGING_RULES", "quelvara.*.debug=false"},
            {"DBUS_SESSION_BUS_ADDRESS", bus},
    };
    // Waits for the stand-in to answer before the first start.
    for (int i = 0; i < 500; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(std::stoi(puerto)));
        const bool listo = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        close(s);
        if (listo)
            break;
        usleep(10000);
    }
}

void cerrarBanco()
{
    if (!banco)
        return;
    banco->standin.reset();
    banco->bus.reset();
    banco->xvfb.reset();
    std::error_code ignorado;
    fs::remove_all(banco->casa, ignorado);
    delete banco;
    banco = nullptr;
}

enum class Marca { Expuesta, Dibujada };

// Ends the X server and the stand-in with the program.
[[noreturn]] void fallar()
{
    cerrarBanco();
    std::exit(1);
}

// The last `n` lines of a file, or nothing.
std::string ultimasLineas(const fs::path &archivo, size_t n)
{
    std::vector<std::string> lineas;
    if (FILE *f = std::fopen(archivo.c_str(), "r")) {
        char buf[1024];
        while (std::fgets(buf, sizeof buf, f)) {
            lineas.emplace_back(buf);
            if (lineas.size() > n)
                lineas.erase(lineas.begin());
        }
        std::fclose(f);
    }
    std::string texto;
    for (const std::string &l : lineas)
        texto += "    " + l;
    return texto;
}

// Launches `programa`, waits for the probe's mark and returns the milliseconds from the launch to it.
// A start that fails says why: the program ended (how, with the end of its error output) or ran out
// of time.
double arrancar(const std::string &programa, const std::string &nombre, Marca marca)
{
    auto entorno = banco->entorno;
    entorno["QUELVARA_SONDA_ARRANQUE"] = nombre;
    const std::string esperada = marca == Marca::Expuesta ? "sonda expuesta " : "sonda dibujada " + nombre + " ";
    const fs::path errores = banco->casa / "arranque.err";
    std::optional<double> ms;
    std::string termino;
    {
        const int64_t inicio = ahoraNs();
        Proceso p({programa}, entorno, errores.string());
        while (const auto l = p.linea()) {
            if (l->rfind(esperada, 0) == 0) {
                ms = double(std::stoll(l->substr(esperada.size())) - inicio) / 1e6;
                break;
            }
        }
        if (!ms) {
            // The output closes a moment before the process is gone.
            for (int i = 0; i < 100 && (termino = p.comoTermino()).empty(); ++i)
                usleep(10000);
        }
    }
    if (!ms) {
        if (termino.empty())
            std::fprintf(stderr, "%s did not print \"%s\" in %d ms\n", programa.c_str(), esperada.c_str(), kLimiteMs);
        else
            std::fprintf(stderr, "%s ended (%s) before printing \"%s\"\n", programa.c_str(), termino.c_str(),
                         esperada.c_str());
        std::fprintf(stderr, "  the end of its error output:\n%s", ultimasLineas(errores, 15).c_str());
        fallar();
    }
    return *ms;
}

const std::string kQuelvara = kBin + "/quelvara";
const std::string kVacia = kBin + "/arranque_vacio";

void medir(benchmark::State &state, const std::string &programa, const std::string &nombre, Marca marca)
{
    for (auto _ : state)
        state.SetIterationTime(arrancar(programa, nombre, marca) / 1000.0);
}

void BM_QuelvaraVentana(benchmark::State &state)
{
    medir(state, kQuelvara, "loginScreen", Marca::Expuesta);
}
void BM_VaciaVentana(benchmark::State &state)
{
    medir(state, kVacia, "vacia", Marca::Expuesta);
}
void BM_QuelvaraIngreso(benchmark::State &state)
{
    medir(state, kQuelvara, "loginScreen", Marca::Dibujada);
}
void BM_VaciaDibujada(benchmark::State &state)
{
    medir(state, kVacia, "vacia", Marca::Dibujada);
}

} // namespace

#define ARRANQUE(f) \
    BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(kRepeticiones)
ARRANQUE(BM_QuelvaraVentana);
ARRANQUE(BM_VaciaVentana);
ARRANQUE(BM_QuelvaraIngreso);
ARRANQUE(BM_VaciaDibujada);

int main(int argc, char **argv)
{
    prepararBanco();
    // One start of each first, untimed: the data folder is made and the files are in the page cache.
    arrancar(kQuelvara, "loginScreen", Marca::Dibujada);
    arrancar(kVacia, "vacia", Marca::Dibujada);

    RatioReporter informe;
    const bool ok = correrIntercaladas(argc, argv, informe);
    cerrarBanco();
    if (!ok)
        return 1;
    informe.printRatio("start-up, launch to the main window mapped, against an empty QMainWindow", "BM_QuelvaraVentana",
                       "BM_VaciaVentana", 1.3, "ms");
    informe.printRatio("start-up, launch to the sign-in screen drawn, against an empty QMainWindow drawn",
                       "BM_QuelvaraIngreso", "BM_VaciaDibujada", 1.6, "ms");
    benchmark::Shutdown();
    return 0;
}
