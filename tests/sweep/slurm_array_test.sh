#!/usr/bin/env bash
# The Slurm array job of doc/sweeps.md, on a real Slurm: a one-node cluster
# (slurmctld and slurmd on this machine, munged for their credentials)
# configured in a scratch folder and stopped at the end, the job script and
# the two commands taken from the page as they are written, and the merged
# table compared byte for byte with the sweep in one process.  Exits 77, which
# ctest counts as skipped, where Slurm cannot start: not root, no Slurm or
# munge, a daemon that does not come up.
#   slurm_array_test.sh SWEEP PAGE
set -euo pipefail
sweep=$(realpath "$1")
page=$2

skip() {
  echo "skipped: $*"
  exit 77
}
fail() {
  echo "slurm_array_test: $*" >&2
  exit 1
}
[[ $(id -u) -eq 0 ]] || skip "Slurm's daemons need root here"
for tool in munged munge slurmctld slurmd sbatch squeue sinfo scancel; do
  command -v "$tool" >/dev/null || skip "no $tool (Debian packages slurm-wlm and munge)"
done

work=$(mktemp -d)
export SLURM_CONF=$work/slurm.conf

# Jobs first, so that no job step outlives its node daemon, then the daemons
# this script started, each by its process ID.  The shell's own list of its
# background jobs holds a daemon forked just before a signal ended the
# script, which a list filled after each start would miss.
cleanup() {
  local daemons
  daemons=($(jobs -p))
  if ((${#daemons[@]} > 0)); then
    scancel --quiet --user=root 2>/dev/null || true
    for _ in $(seq 100); do
      [[ -z $(squeue -h 2>/dev/null) ]] && break
      sleep 0.1
    done
    kill "${daemons[@]}" 2>/dev/null || true
    for pid in "${daemons[@]}"; do
      for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Two ports nobody listens on.
read -r controller_port node_port < <(/usr/bin/python3 -c '
import socket
held = [socket.socket() for _ in range(2)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in held))')

mkdir -p "$work/munge" "$work/state" "$work/spool" "$work/jobs"
head -c 1024 /dev/urandom >"$work/munge/munge.key"
chmod 600 "$work/munge/munge.key"
socket=$work/munge/munge.socket
munged --foreground --force --key-file="$work/munge/munge.key" --socket="$socket" \
  --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/seed" \
  --log-file="$work/munge/munged.log" >"$work/munge/munged.out" 2>&1 &
for _ in $(seq 100); do
  [[ -S $socket ]] && break
  sleep 0.1
done
munge --socket="$socket" --no-input | unmunge --socket="$socket" >/dev/null 2>&1 ||
  skip "munged does not start here: $(tail -n 3 "$work/munge/munged.out")"

# 128 processors on the node, whatever the machine has (config_overrides):
# the sixteen tasks of 8 run at once, as on a cluster, and share the cores.
cat >"$SLURM_CONF" <<EOF
ClusterName=sweeptest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
SlurmdParameters=config_overrides
DependencyParameters=kill_invalid_depend
NodeName=sweepnode NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=128 RealMemory=1000 State=UNKNOWN
PartitionName=sweep Nodes=sweepnode Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
slurmd -D -N sweepnode -f "$SLURM_CONF" >"$work/slurmd.out" 2>&1 &
# Up once the node is idle: a minute at most, on a busy machine.
for _ in $(seq 600); do
  [[ $(sinfo -h -n sweepnode -o %t 2>/dev/null) == idle ]] && break
  sleep 0.1
done
[[ $(sinfo -h -n sweepnode -o %t 2>/dev/null) == idle ]] ||
  skip "Slurm does not start here: $(tail -n 3 "$work/slurmctld.log" "$work/slurmd.log" 2>&1)"
echo "a one-node Slurm: $(sinfo -V), node $(sinfo -h -N -o '%N %c CPUs %t')"

# The page's job script and the commands that submit it and the merge.
awk '/^\*\*As a Slurm array job\*\*/ { found = 1 }
     found && /^```/ { block += 1; next }
     found && block == 1 { print > script }
     found && block == 3 { print > commands }
     block == 4 { exit }' script="$work/jobs/sweep.sbatch" commands="$work/jobs/submit.sh" "$page"
[[ -s $work/jobs/sweep.sbatch && -s $work/jobs/submit.sh ]] ||
  fail "$page shows no Slurm array job"
# The grid this test sweeps in one process to compare.
grid=(--r-count 4000 --points 1000)
grep -q -- "./logistic-map-sweep ${grid[*]} " "$work/jobs/sweep.sbatch" ||
  fail "the page's job sweeps another grid than ${grid[*]}"

cd "$work/jobs"
cp "$sweep" ./logistic-map-sweep
bash ./submit.sh
# Done when no job is left: the array's sixteen tasks, then the merge (which
# Slurm cancels should a task fail). Ten minutes at most.
for _ in $(seq 3000); do
  [[ -z $(squeue -h) ]] && break
  sleep 0.2
done
[[ -z $(squeue -h) ]] || fail "jobs still in the queue after ten minutes: $(squeue)"
shards=(shard-*.tsv)
((${#shards[@]} == 16)) || fail "${#shards[@]} shards, not 16: ${shards[*]}"
[[ -f sweep.tsv ]] || fail "the merge job wrote no sweep.tsv: $(cat slurm-*.out 2>/dev/null)"

./logistic-map-sweep "${grid[@]}" >whole.tsv
if ! cmp whole.tsv sweep.tsv; then
  { diff whole.tsv sweep.tsv || true; } | head -n 20 >&2
  exit 1
fi
echo "16 array tasks merged by the dependent job are the whole sweep ($(wc -l <sweep.tsv) lines)"
