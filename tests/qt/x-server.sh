# SPDX-License-Identifier: MIT
# Private X servers for the checks that run the program; sourced. The caller
# sets $work to a directory of its own and ends the servers listed in
# $servers when it is done.
servers=()

# Starts an Xvfb on a free display and sets DISPLAY_NUMBER to its number and
# SERVER to its process id.
start_server() {
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
    SERVER=$!
    servers+=("$SERVER")
    read -r DISPLAY_NUMBER <"$work/displayfd"
    rm "$work/displayfd"
    if [ -z "$DISPLAY_NUMBER" ]; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
}

# Ends every server started here; a stopped one is woken first so that it can
# remove its socket.
end_servers() {
    local pid
    for pid in "${servers[@]}"; do
        kill -CONT "$pid" 2>/dev/null
        kill "$pid" 2>/dev/null
    done
    wait
}
