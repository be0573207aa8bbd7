#!/bin/sh
# commands_section.sh PROGRAM OUT: a help2man include file with a COMMANDS section that holds
# the --help of each subcommand PROGRAM --help lists.
set -eu
program=$1
out=$2
name=$(basename "$program")
{
  echo "[COMMANDS]"
  for command in $("$program" --help | awk '/^Subcommands:$/ { s = 1; next } /^[^ ]/ { s = 0 } s && /^  [^ ]/ { print $1 }'); do
    echo ".SS $command"
    echo ".nf"
    "$program" "$command" --help | sed -e "s|$program|$name|g" -e 's/\\/\\e/g' -e "s/^[.']/\\\\\\&&/"
    echo ".fi"
  done
} >"$out"
