# shellcheck shell=bash disable=SC2154 # sourced by run_script.sh, which sets $work, $data, $kvtprice and $orbanex
# Another copy runs already: it holds the first instance's lock.
mkdir -p "$KVT_HOME/run"
# shellcheck disable=SC2034 # run_script.sh starts orbanex under $wrap
wrap=(flock "$KVT_HOME/run/ORBANEX.1.lock")
