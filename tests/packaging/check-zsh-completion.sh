#!/usr/bin/env bash
# The generated zsh completion in an interactive zsh (in tmux) with only
# compinit and the completion's folder on its fpath: Tab pressed after a few
# command lines, the screen compared. The program completed is CLI, with a
# home of its own (the shipped library only).
#   check-zsh-completion.sh COMPLETION-FILE CLI
set -euo pipefail
completion=$1
cli=$(realpath "$2")
for tool in zsh tmux; do
  command -v "$tool" >/dev/null || { echo "check-zsh-completion: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

home=$(mktemp -d)
session=morvane-zsh-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir "$home/bin" "$home/functions"
cp "$completion" "$home/functions/_morvane-cli"
ln -s "$cli" "$home/bin/morvane-cli"
cat >"$home/.zshrc" <<ZSHRC
fpath=($home/functions \$fpath)
autoload -U compinit
compinit -u -d $home/zcompdump
PATH=$home/bin:\$PATH
PS1='%% '
ZSHRC
tmux new-session -d -s "$session" -x 200 -y 40 \
  "env -i HOME=$home ZDOTDIR=$home TERM=xterm PATH=/usr/bin:/bin XDG_DATA_HOME= zsh -i"
screen() { tmux capture-pane -p -t "$session"; }
# wait_for TEXT: up to 10 s for the screen to show TEXT.
wait_for() {
  for _ in $(seq 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

failures=0
# completes LINE EXPECT: LINE typed, Tab pressed; the screen must show EXPECT.
completes() {
  tmux send-keys -t "$session" C-u "$1" Tab
  if ! wait_for "$2"; then
    echo "FAIL: '$1<Tab>' did not show [$2]:"
    screen | grep -v '^$' | tail -n 4
    failures=$((failures + 1))
  fi
  tmux send-keys -t "$session" C-c
  sleep 0.2
}

wait_for '%' || { echo "FAIL: no prompt in zsh"; exit 1; }
completes 'morvane-cli point --units s' '% morvane-cli point --units si'
completes 'morvane-cli sweep --melt power' '% morvane-cli sweep --melt power-law'
completes 'morvane-cli point --die ann' '% morvane-cli point --die annulus:'
completes 'morvane-cli pro' '% morvane-cli profile'
# Material names are asked of the program; their spaces come quoted.
completes 'morvane-cli point --material PS' '% morvane-cli point --material PS\ Styron\ 678E'
completes 'morvane-cli materials show HI' '% morvane-cli materials show HIPS'
completes 'morvane-cli materials fit --material=PV' '% morvane-cli materials fit --material=PVC\ rigid'

if ((failures)); then exit 1; fi
echo "zsh completion: all cases pass"
