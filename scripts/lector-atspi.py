#!/usr/bin/python3
"""A screen reader's tour of the real program, over the accessibility bus (AT-SPI).

Starts, in a throw-away home with a private session bus, keyring, X server (Xvfb) and accessibility
bus, the stand-in service with the demo data and the program built in BUILD_DIR (default
build-asan: the AddressSanitizer build, so that a use of a freed object names it and who freed it),
signs in as the demo administrator through the accessible tree, and then, as a screen reader that
follows each page the moment it opens, presses each entry of the sidebar and the notices bell and
reads the whole accessible tree at once, with no pause (each node's name, description, role, state,
place in its parent, relations, interfaces, extents and children; nothing cached).

    apt-get install -y python3-pyatspi            (once; the tour needs it, the build does not)
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELVARA_SANITIZE=ON
    cmake --build build-asan -j2 --target Runner standin
    scripts/lector-atspi.py [--vueltas 3] [--campana 20] [--salida DIR]

--vueltas N: N whole tours (every page of the sidebar and the bell), each in a program started anew.
--campana N: N runs of the bell alone, each in a program started anew (the home, then the bell read
at once, then back and the bell again, a few times).
Each run's output (the program's log and any sanitizer report) is kept in DIR (default
BUILD_DIR/lector-atspi). It ends with 1 when the program died in some run.
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import time

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def dentro_de_un_bus(args):
    """Runs this script again inside a private session bus, in a throw-away home."""
    tmp = tempfile.mkdtemp(prefix="lector-atspi-")
    env = dict(os.environ)
    home = os.path.join(tmp, "home")
    run = os.path.join(tmp, "run")
    for d in (home, run, os.path.join(home, ".local/share"), os.path.join(home, ".config")):
        os.makedirs(d, exist_ok=True)
    os.chmod(run, 0o700)
    env.update(HOME=home, XDG_RUNTIME_DIR=run, XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"), QUELVARA_LECTOR_DENTRO="1")
    for k in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"):
        env.pop(k, None)
    r = subprocess.call(["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__)] + args, env=env)
    subprocess.call(["rm", "-rf", tmp])
    return r


def puerto_libre():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def esperar(cond, segundos, paso=0.1):
    fin = time.monotonic() + segundos
    while time.monotonic() < fin:
        v = cond()
        if v:
            return v
        time.sleep(paso)
    return None


class Entorno:
    """The X server, the accessibility bus, the keyring and the stand-in, for every run."""

    def __init__(self, build):
        self.build = build
        self.procesos = []
        subprocess.run(["gnome-keyring-daemon", "--daemonize", "--unlock", "--components=secrets"],
                       input=b"lector", stdout=subprocess.DEVNULL, check=True)
        disp = 91
        while os.path.exists("/tmp/.X11-unix/X%d" % disp) or os.path.exists("/tmp/.X%d-lock" % disp):
            disp += 1
        self.iniciar(["Xvfb", ":%d" % disp, "-screen", "0", "1440x900x24", "-nolisten", "tcp"])
        os.environ["DISPLAY"] = ":%d" % disp
        esperar(lambda: os.path.exists("/tmp/.X11-unix/X%d" % disp), 10)
        self.iniciar(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        port = puerto_libre()
        self.iniciar([os.path.join(build, "bin/standin"), "--port", str(port), "--realtime-port", "0"])
        os.environ["QUELVARA_SERVICE_URL"] = "http://127.0.0.1:%d" % port

        def escucha():
            try:
                socket.create_connection(("127.0.0.1", port), 0.5).close()
                return True
            except OSError:
                return False
        esperar(escucha, 20)
        time.sleep(1)  # the accessibility bus registers itself on the session bus

    def iniciar(self, cmd):
        self.procesos.append(subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def cerrar(self):
        for p in reversed(self.procesos):
            p.terminate()
        for p in self.procesos:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


class Lector:
    def __init__(self):
        import pyatspi
        from gi.repository import Atspi
        self.pyatspi = pyatspi
        self.atspi = Atspi
        self.nodos = 0

    def aplicacion(self):
        escritorio = self.pyatspi.Registry.getDesktop(0)
        for i in range(escritorio.childCount):
            app = escritorio.getChildAtIndex(i)
            if app is not None:  # the only application on this bus
                app.set_cache_mask(self.atspi.Cache.NONE)  # every read asks the program
                return app
        return None

    def leer(self, nodo, profundidad=0):
        """Reads `nodo` and everything under it as a reader does; errors of gone nodes are normal."""
        if nodo is None or profundidad > 40:
            return
        self.nodos += 1
        hijos = 0
        try:
            nodo.name, nodo.description, nodo.parent
            hijos = nodo.childCount
            nodo.getRole(), nodo.getState().getStates(), nodo.getIndexInParent()
            for rel in nodo.getRelationSet():
                for j in range(rel.getNTargets()):
                    t = rel.getTarget(j)
                    if t is not None:
                        t.name
            nodo.get_interfaces()
            try:
                nodo.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
            except NotImplementedError:
                pass
        except Exception:
            return
        for i in range(min(hijos, 2000)):
            try:
                hijo = nodo.getChildAtIndex(i)
            except Exception:
                continue
            self.leer(hijo, profundidad + 1)

    def buscar(self, raiz, prueba, profundidad=0):
        """The nodes under `raiz` for which `prueba` holds, in the tree's order."""
        hallados = []
        if raiz is None or profundidad > 40:
            return hallados
        try:
            if prueba(raiz):
                hallados.append(raiz)
            n = raiz.childCount
        except Exception:
            return hallados
        for i in range(n):
            try:
                hallados += self.buscar(raiz.getChildAtIndex(i), prueba, profundidad + 1)
            except Exception:
                pass
        return hallados

    def boton(self, raiz, nombre):
        rol = self.pyatspi.ROLE_PUSH_BUTTON
        b = self.buscar(raiz, lambda n: n.getRole() == rol and n.name == nombre
                        and n.getState().contains(self.pyatspi.STATE_SHOWING))
        return b[0] if b else None

    def pulsar(self, nodo):
        nodo.queryAction().doAction(0)

    def barra_lateral(self, raiz):
        """The sidebar's entries: the buttons along the window's left edge, under the top bar."""
        rol = self.pyatspi.ROLE_PUSH_BUTTON

        def entrada(n):
            if n.getRole() != rol or not n.name or not n.getState().contains(self.pyatspi.STATE_SHOWING):
                return False
            x, y, w, h = n.queryComponent().getExtents(self.pyatspi.WINDOW_COORDS)
            return x < 40 and 0 < w < 260 and y > 60
        return [n.name for n in self.buscar(raiz, entrada)]


class Corrida:
    """One start of the program, until it ends or dies."""

    def __init__(self, build, salida, nombre):
        self.log_path = os.path.join(salida, nombre + ".log")
        self.log = open(self.log_path, "w")
        env = dict(os.environ)
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   ASAN_OPTIONS=env.get("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"),
                   UBSAN_OPTIONS=env.get("UBSAN_OPTIONS", "print_stacktrace=1"))
        self.proceso = subprocess.Popen([os.path.join(build, "bin/quelvara")], stdout=self.log,
                                        stderr=subprocess.STDOUT, env=env)

    def viva(self):
        return self.proceso.poll() is None

    def terminar(self):
        if self.viva():
            self.proceso.terminate()
            try:
                self.proceso.wait(15)
            except subprocess.TimeoutExpired:
                self.proceso.kill()
                self.proceso.wait()
        self.log.close()


def ventana(lector, corrida):
    def hallar():
        if not corrida.viva():
            return "muerta"
        app = lector.aplicacion()
        if app is None:
            return None
        try:
            for i in range(app.childCount):
                v = app.getChildAtIndex(i)
                if v is not None and v.getRole() == lector.pyatspi.ROLE_FRAME:
                    return v
        except Exception:
            return None
        return None
    v = esperar(hallar, 90, 0.3)
    return None if v == "muerta" else v


def ingresar(lector, v):
    """Signs in as the demo administrator when the sign-in shows; waits for the home's sidebar."""
    p = lector.pyatspi

    def listo():
        if lector.barra_lateral(v):
            return "inicio"
        if lector.boton(v, "Ingresar"):
            return "ingreso"
        return None
    estado = esperar(listo, 90, 0.5)
    if estado == "ingreso":
        campos = lector.buscar(v, lambda n: n.getRole() in (p.ROLE_TEXT, p.ROLE_ENTRY, p.ROLE_PASSWORD_TEXT)
                               and n.getState().contains(p.STATE_EDITABLE) and n.getState().contains(p.STATE_SHOWING))
        campos[0].queryEditableText().setTextContents("demo@quelvara.com.ar")
        campos[1].queryEditableText().setTextContents("demo1234")
        lector.pulsar(lector.boton(v, "Ingresar"))
        estado = esperar(lambda: lector.barra_lateral(v) and "inicio", 90, 0.5)
    return estado == "inicio"


def leer_al_abrir(lector, v, nombre):
    """Presses the button `nombre` and reads the whole tree at once."""
    b = lector.boton(v, nombre)
    if b is None:
        return False
    lector.pulsar(b)
    lector.leer(v)
    return True


def campana(lector, v):
    return leer_al_abrir(lector, v, "Notificaciones") or bool(
        [lector.pulsar(b) or lector.leer(v) for b in lector.buscar(
            v, lambda n: n.getRole() == lector.pyatspi.ROLE_PUSH_BUTTON and n.name.startswith("Notificaciones"))[:1]])


def volver(lector, v):
    b = lector.boton(v, "Volver")
    if b is not None:
        lector.pulsar(b)
        lector.leer(v)


def correr(args, entorno, lector, nombre, paso):
    corrida = Corrida(args.build, args.salida, nombre)
    try:
        v = ventana(lector, corrida)
        if v is None or not ingresar(lector, v):
            print("%s: %s" % (nombre, "el programa murió al empezar" if not corrida.viva() else "no llegó al inicio"))
            return corrida.viva()
        paso(v, corrida)
        time.sleep(1)  # requests still under way are answered
        vivo = corrida.viva()
    finally:
        corrida.terminar()
    print("%s: %s (%d nodos leídos)" % (nombre, "bien" if vivo else "EL PROGRAMA MURIÓ: " + corrida.log_path,
                                         lector.nodos))
    return vivo


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--vueltas", type=int, default=3)
    ap.add_argument("--campana", type=int, default=20)
    ap.add_argument("--salida")
    args = ap.parse_args()
    args.build = os.path.abspath(os.path.join(RAIZ, os.environ.get("BUILD_DIR", "build-asan")))
    args.salida = os.path.abspath(args.salida or os.path.join(args.build, "lector-atspi"))
    if not os.environ.get("QUELVARA_LECTOR_DENTRO"):
        return dentro_de_un_bus(sys.argv[1:])
    os.makedirs(args.salida, exist_ok=True)
    entorno = Entorno(args.build)
    lector = Lector()
    fallas = 0
    try:
        for n in range(args.vueltas):
            def tour(v, corrida):
                for entrada in lector.barra_lateral(v):
                    if not corrida.viva():
                        return
                    try:
                        print("  " + entrada)
                        leer_al_abrir(lector, v, entrada)
                        campana(lector, v)
                    except Exception as e:  # a page gone while it was read: go on
                        print("  %s: %s" % (entrada, e))
            fallas += not correr(args, entorno, lector, "vuelta-%02d" % (n + 1), tour)
        for n in range(args.campana):
            def solo_campana(v, corrida):
                for _ in range(5):
                    if not corrida.viva():
                        return
                    try:
                        campana(lector, v)
                        volver(lector, v)
                    except Exception as e:
                        print("  campana: %s" % e)
            fallas += not correr(args, entorno, lector, "campana-%02d" % (n + 1), solo_campana)
    finally:
        entorno.cerrar()
    print("%d corridas, %d con el programa muerto" % (args.vueltas + args.campana, fallas))
    return 1 if fallas else 0


if __name__ == "__main__":
    sys.stdout.reconfigure(line_buffering=True)
    sys.exit(main())
