#!/usr/bin/env bash
# The virtual display the display tests run on: an X server of its own (Xvfb, 1280x800, on the
# first free display number) with a window manager (openbox), so that windows are framed, placed
# and activated as on a desktop and input comes from the server as a user's does.
#
#   display-server.sh start <state folder>   starts both; the folder's "display" file then holds
#                                            the display's name (":<n>")
#   display-server.sh stop <state folder>    ends both
#
# The test program waits until the window manager has taken the display before its first test.
set -euo pipefail
action="$1"
state="$2"

stop() {
    for name in wm xvfb; do
        if [ -f "$state/$name.pid" ]; then
            kill "$(cat "$state/$name.pid")" 2>/dev/null || true
            rm -f "$state/$name.pid"
        fi
    done
    rm -f "$state/display"
}

case "$action" in
start)
    mkdir -p "$state/home"
    stop
    # The server writes its display number into the pipe once it takes connections.
    rm -f "$state/number"
    mkfifo "$state/number"
    setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$state/number" \
        </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    read -r number <"$state/number"
    rm -f "$state/number"
    # The window manager with its default settings, in a home of its own.
    HOME="$state/home" XDG_CONFIG_HOME="$state/home/.config" DISPLAY=":$number" \
        setsid openbox --sm-disable </dev/null >"$state/wm.log" 2>&1 &
    echo $! >"$state/wm.pid"
    echo ":$number" >"$state/display"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|stop <state folder>" >&2
    exit 2
    ;;
esac
