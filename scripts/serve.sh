#!/usr/bin/env bash
# The tour served over ssh, one tour for each connection. OpenSSH does the
# listening, the cryptography and the terminal: an sshd of its own (its own
# config file, host keys and port, never the system's) that gives every
# visitor the tour and nothing else.
#
#   bash scripts/serve.sh        serves until Ctrl-C (tours under way go on to
#                                their end); prints the command to connect on a
#                                line of its own
#   bash scripts/serve.sh test   twelve real ssh clients at once against an
#                                sshd of this script's on a free port (any
#                                further arguments go to the test program)
#
# ADDRESS (default 127.0.0.1) and PORT (default 2222) say where it listens,
# SESSIONS (default 20) how many tours may run at once.
#
# As root it installs openssh-server and makes the locked account tour, whose
# login shell is the tour's launcher: `ssh -p 2222 tour@HOST` with no password.
# As another user it cannot make accounts: it serves the tour to that user's
# own account, to clients with the key it keeps in build/serve/visitor_key.
# Everything else it makes lives in build/serve (as root, from a checkout
# closed to other users, in /var/lib/zot-tour): host keys, the launcher, a
# folder for each sshd (tour/, test/): config, copy of the tour, its places.
set -euo pipefail
# What it makes must be open to the tour account: folders 755, files 644.
umask 022
cd "$(dirname "$0")/.."
. scripts/deps.sh
mode=${1:-serve}
case "$mode" in serve | test) ;; *)
    echo "usage: bash scripts/serve.sh [test]" >&2
    exit 2
    ;;
esac

state=$PWD/build/serve
account=tour
# As root from a checkout closed to others (root's own home, 0700), the
# tour account could reach nothing there: the served files go to a system
# folder instead.
if [ "$(id -u)" -eq 0 ] && getent passwd nobody >/dev/null && ! runuser -u nobody -- test -x "$PWD" 2>/dev/null; then
    state=/var/lib/zot-tour
fi
comment="ZOT tour over ssh"
pam_name=zot-tour-sshd
die() { echo "error: $*" >&2; exit 1; }

# sshd_config takes its paths unquoted: keep to the characters that need none.
[[ $state =~ ^[A-Za-z0-9/._+-]+$ ]] || die "the checkout's path ($PWD) must not hold spaces or other special characters"

# openssh-server as root; another user must have it already.
need_sshd() {
    if [ "$(id -u)" -eq 0 ]; then
        need_packages --no-install-recommends "${BUILD_PACKAGES[@]}" openssh-server
        # Debian's service makes this folder when it starts; ours does not start it.
        mkdir -p /run/sshd
    else
        need_packages "${BUILD_PACKAGES[@]}"
    fi
    sshd_path=$(PATH=$PATH:/usr/sbin:/sbin command -v sshd || true)
    [ -n "$sshd_path" ] || die "no sshd: install openssh-server (as root: sudo bash scripts/serve.sh)"
    command -v ssh-keygen >/dev/null || die "no ssh-keygen: install openssh-client"
}

# The tour, built with the tests' flags for the tests and as start.sh builds it to serve.
build_tour() {
    if [ "$mode" = test ]; then
        need_packages "${TEST_PACKAGES[@]}"
        build=build/test
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOT_BUILD_TESTS=ON -DZOT_WERROR=ON >/dev/null
        cmake --build "$build" -j "$(jobs)" --target zotdemo test_serving slow_link >/dev/null
    else
        build=build/release
        [ -x "$build/demo/zotdemo" ] || echo "Building the tour in $build (the first time takes a minute)..."
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOT_BUILD_TESTS=OFF -DZOT_BUILD_BENCH=OFF \
            -DZOT_BUILD_EXAMPLES=OFF >/dev/null
        cmake --build "$build" -j "$(jobs)" --target zotdemo >/dev/null
    fi
}

# The host key, made once and kept, so that visitors' known_hosts stay right.
host_key() {
    mkdir -p "$state" "$state/keys"
    local key=$state/keys/ssh_host_ed25519_key
    [ -f "$key" ] || ssh-keygen -q -t ed25519 -N '' -C "zot-tour host" -f "$key"
}

# The launcher: the account's login shell as root, the forced command
# otherwise. sshd's SetEnv gives it the folder and the number of places,
# which a visitor cannot change; it hands the tour the terminal's TERM, LANG
# and COLORTERM and nothing else. A place is a lock held on one of the
# folder's files for as long as the tour runs (the tour inherits it).
write_launcher() {
    cat >"$state/zot-tour.new" <<'EOF'
#!/bin/sh
# The ZOT tour for one ssh visitor (written by scripts/serve.sh). Run by its
# sshd alone: with no arguments, or as a login shell with the forced command.
if [ $# -ne 0 ] && { [ $# -ne 2 ] || [ "$1" != -c ] || [ "$2" != "$0" ]; }; then
    exit 1
fi
dir=${ZOT_TOUR_DIR:-}
places=${ZOT_TOUR_SESSIONS:-0}
if [ -z "$dir" ] || [ ! -x "$dir/zotdemo" ]; then
    echo "This account only shows the ZOT tour over ssh." >&2
    exit 1
fi
if [ ! -t 0 ] || [ ! -t 1 ]; then
    echo "The ZOT tour needs a terminal: connect with ssh and no command (or ssh -t)." >&2
    exit 1
fi
i=1
while [ "$i" -le "$places" ]; do
    exec 9<"$dir/places/$i"
    if flock -n 9; then
        exec env -i ${TERM+"TERM=$TERM"} ${LANG+"LANG=$LANG"} ${COLORTERM+"COLORTERM=$COLORTERM"} "$dir/zotdemo"
    fi
    i=$((i + 1))
done
echo "All $places places on the ZOT tour are taken; please come back in a little while." >&2
exit 1
EOF
    chmod 755 "$state/zot-tour.new"
    mv "$state/zot-tour.new" "$state/zot-tour"
}

# As root: the locked account (no password opens it, its shell is the
# launcher), and the PAM service by which this sshd alone lets it in with
# no password. The service is named after the link sshd is started through,
# which is how OpenSSH picks its PAM service.
make_account() {
    mkdir -p "$state/home"
    if ! getent passwd "$account" >/dev/null; then
        useradd --system --user-group --no-create-home --home-dir "$state/home" --shell "$state/zot-tour" \
            --comment "$comment" "$account"
    elif [ "$(getent passwd "$account" | cut -d: -f5)" = "$comment" ]; then
        # Made by this script, perhaps from another checkout: this one's from now on.
        [ "$(getent passwd "$account" | cut -d: -f6-7)" = "$state/home:$state/zot-tour" ] ||
            usermod --home "$state/home" --shell "$state/zot-tour" "$account"
    else
        die "an account named $account exists that this script did not make; it is left alone"
    fi
    case "$(getent shadow "$account" | cut -d: -f2)" in '!'* | '*'*) ;; *) usermod --lock "$account" ;; esac
    [ -d /etc/pam.d ] || die "this system has no /etc/pam.d: the tour account needs PAM"
    cat >"/etc/pam.d/$pam_name" <<EOF
# The PAM service of the sshd that scripts/serve.sh starts (ZOT's tour over
# ssh), named after the link it is started through: the tour account alone,
# with no password. Its login shell runs the tour and nothing else.
auth     requisite pam_succeed_if.so quiet user = $account
auth     required  pam_permit.so
account  requisite pam_succeed_if.so quiet user = $account
account  required  pam_permit.so
session  required  pam_permit.so
password required  pam_deny.so
EOF
    ln -sfn "$sshd_path" "$state/$pam_name"
    runuser -u "$account" -- test -x "$state/zot-tour" ||
        die "the account $account cannot reach $state: every folder above it must be open to others (chmod o+x)"
}

# As another user: the visitors' key, let in for the tour alone.
make_visitor_key() {
    local key=$state/visitor_key
    [ -f "$key" ] || ssh-keygen -q -t ed25519 -N '' -C "zot-tour visitor" -f "$key"
    echo "restrict,pty $(cat "$key.pub")" >"$state/authorized_keys"
    chmod 644 "$state/authorized_keys"
    ln -sfn "$sshd_path" "$state/$pam_name"
}

# One sshd's folder: its copy of the tour, its places, its config.
#   instance DIR ADDRESS PORT SESSIONS
instance() {
    local dir=$1 address=$2 port=$3 places=$4 listen user login i
    # Kept from one start to the next: tours still under way keep their places.
    mkdir -p "$dir" "$dir/places"
    for ((i = 1; i <= places; i++)); do [ -e "$dir/places/$i" ] || : >"$dir/places/$i"; done
    install -m 755 "$build/demo/zotdemo" "$dir/zotdemo.new"
    mv "$dir/zotdemo.new" "$dir/zotdemo"
    listen=$address:$port
    [[ $address == *:* ]] && listen="[$address]:$port"
    if [ "$(id -u)" -eq 0 ]; then
        user=$account
        login="UsePAM yes
PermitEmptyPasswords yes
PasswordAuthentication yes
PubkeyAuthentication no"
    else
        user=$(id -un)
        # The key's file may lie in a shared folder (/tmp); this sshd lets in
        # only its own user, and only into the tour.
        login="UsePAM no
PasswordAuthentication no
PubkeyAuthentication yes
AuthorizedKeysFile $state/authorized_keys
StrictModes no"
    fi
    cat >"$dir/sshd_config" <<EOF
# Written by scripts/serve.sh: an sshd that gives each visitor the ZOT tour
# and nothing else. Started as $state/$pam_name -f $dir/sshd_config
ListenAddress $listen
HostKey $state/keys/ssh_host_ed25519_key
PidFile $dir/sshd.pid
AllowUsers $user
PermitRootLogin no
$login
KbdInteractiveAuthentication no
MaxAuthTries 3
LoginGraceTime 30
MaxStartups $((places + 8)):30:$((places * 4 + 16))
# The tour and nothing else: every request (a shell, a command, a
# subsystem) gets the launcher, and nothing is forwarded.
ForceCommand $state/zot-tour
SetEnv ZOT_TOUR_DIR=$dir ZOT_TOUR_SESSIONS=$places
AcceptEnv LANG COLORTERM
PermitUserEnvironment no
PermitUserRC no
# (DisableForwarding overrides every other forwarding option: TCP, agent, X11, sockets.)
DisableForwarding yes
PermitTunnel no
PermitListen none
PermitOpen none
MaxSessions 1
PrintMotd no
PrintLastLog no
# A client gone without a word is given up once four keep-alive questions
# go unanswered (about 150 s with OpenSSH 9.2), and its tour ends.
ClientAliveInterval 15
ClientAliveCountMax 4
EOF
    "$state/$pam_name" -t -f "$dir/sshd_config" || die "sshd refuses $dir/sshd_config"
}

# Whether something already listens there.
port_taken() { (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null; }

need_sshd
build_tour
host_key
write_launcher
if [ "$(id -u)" -eq 0 ]; then make_account; else make_visitor_key; fi

# How a visitor connects.
connect_line() {
    local host=$1 port=$2 user=$account key=""
    case "$host" in 0.0.0.0 | :: | '') host=$(hostname -f 2>/dev/null || hostname) ;; esac
    [ "$(id -u)" -eq 0 ] || { user=$(id -un); key=" -i $state/visitor_key"; }
    if [ "$port" = 22 ]; then echo "ssh$key $user@$host"; else echo "ssh -p $port$key $user@$host"; fi
}

serve() {
    local address=${ADDRESS:-127.0.0.1} port=${PORT:-2222} places=${SESSIONS:-20}
    [[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || die "PORT must be a port number"
    [[ $places =~ ^[0-9]+$ ]] && [ "$places" -ge 1 ] || die "SESSIONS must be a number of tours, 1 or more"
    port_taken "$address" "$port" && die "something already listens on $address port $port (PORT=... picks another)"
    instance "$state/tour" "$address" "$port" "$places"
    echo "The ZOT tour on $address port $port, $places at once; host key $(ssh-keygen -l -f "$state/keys/ssh_host_ed25519_key.pub" | cut -d' ' -f2)."
    echo "Ctrl-C stops the server (tours under way go on to their end). Connect with:"
    connect_line "$address" "$port"
    exec "$state/$pam_name" -D -e -f "$state/tour/sshd_config"
}

# The tests' sshd, on the first free port from 22220, in the background.
sshd_pid=""
start_test_sshd() {
    local dir=$1 places=$2 port
    for ((port = 22220; port < 22320; port++)); do
        port_taken 127.0.0.1 "$port" && continue
        instance "$dir" 127.0.0.1 "$port" "$places"
        rm -f "$dir/sshd.pid"
        "$state/$pam_name" -D -e -f "$dir/sshd_config" 2>"$dir/sshd.log" &
        sshd_pid=$!
        # It listens once it has written its pid file; it ends at once where
        # another program took the port meanwhile.
        for _ in $(seq 400); do
            [ -s "$dir/sshd.pid" ] || ! kill -0 "$sshd_pid" 2>/dev/null && break
            sleep 0.05
        done
        [ -s "$dir/sshd.pid" ] && test_port=$port && return 0
        wait "$sshd_pid" || true
        sshd_pid=""
    done
    die "no sshd would start for the tests: $(tail -3 "$dir/sshd.log")"
}

stop_test_sshd() {
    [ -n "$sshd_pid" ] || return 0
    kill "$sshd_pid" 2>/dev/null || true
    wait "$sshd_pid" 2>/dev/null || true
    sshd_pid=""
}

run_tests() {
    local dir=$state/test places=12 status=0 user=$account key=""
    trap stop_test_sshd EXIT
    start_test_sshd "$dir" "$places"
    echo "[127.0.0.1]:$test_port $(cut -d' ' -f1,2 "$state/keys/ssh_host_ed25519_key.pub")" >"$dir/known_hosts"
    [ "$(id -u)" -eq 0 ] || { user=$(id -un); key=$state/visitor_key; }
    ZOT_SERVE_SSH=$(command -v ssh) ZOT_SERVE_PORT=$test_port ZOT_SERVE_ACCOUNT=$user ZOT_SERVE_KEY=$key \
        ZOT_SERVE_KNOWN_HOSTS=$dir/known_hosts ZOT_SERVE_TOUR=$dir/zotdemo ZOT_SERVE_SESSIONS=$places \
        "$build/tests/serving/test_serving" "$@" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "--- the end of the sshd's log ($dir/sshd.log):"
        tail -40 "$dir/sshd.log"
    fi
    stop_test_sshd
    return "$status"
}

if [ "$mode" = test ]; then run_tests "${@:2}"; else serve; fi
