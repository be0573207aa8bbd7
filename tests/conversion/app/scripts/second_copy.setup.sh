# Another copy runs already: it holds the first instance's lock.
mkdir -p "$KVT_HOME/run"
wrap=(flock "$KVT_HOME/run/ORBANEX.1.lock")
