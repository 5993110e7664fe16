# The internet of the NAT tests, in network namespaces of the test's own (documentation and
# private addresses only): a bridge at 203.0.113.1/24 and 2001:db8::1/64, and homes, each behind
# a router whose NAT is the usual one (cone) or maps every destination to another port
# (symmetric) and lets no new packet in. Source it after lib.sh and netns.sh, once
# namespaces_or_skip has passed; `home n` makes home n (10.n.0.2 behind 203.0.113.1n),
# `router_nat n cone|symmetric` sets its router.
inet="q2inet$$"
make_namespaces "$inet"
ip -n "$inet" link add "qbr$$" type bridge
ip -n "$inet" addr add 203.0.113.1/24 dev "qbr$$"
ip -n "$inet" addr add 2001:db8::1/64 dev "qbr$$" nodad
ip -n "$inet" link set "qbr$$" up
# The internet routes every address somewhere (here: to a neighbour nobody is). A relay
# whose send finds no route at all drops the whole allocation.
ip -n "$inet" neigh add 203.0.113.254 lladdr 02:00:00:00:00:fe dev "qbr$$" nud permanent
ip -n "$inet" route add default via 203.0.113.254

# A router's WAN side on the internet's bridge.
wan() { # n
  ip link add "qw$1$$" type veth peer name "qi$1$$"
  ip link set "qw$1$$" netns "q2r$1$$"
  ip link set "qi$1$$" netns "$inet"
  ip -n "$inet" link set "qi$1$$" master "qbr$$"
  ip -n "$inet" link set "qi$1$$" up
}
home() { # n: home n (10.n.0.2) behind router n (203.0.113.1n)
  local n=$1
  local r="q2r$n$$" h="q2h$n$$"
  make_namespaces "$r" "$h"
  wan "$n"
  ip link add "ql$n$$" type veth peer name "qh$n$$" # router's LAN side - home
  ip link set "ql$n$$" netns "$r"
  ip link set "qh$n$$" netns "$h"
  ip -n "$r" addr add "203.0.113.1$n/24" dev "qw$n$$"
  ip -n "$r" addr add "10.$n.0.1/24" dev "ql$n$$"
  ip -n "$h" addr add "10.$n.0.2/24" dev "qh$n$$"
  for l in "qw$n$$" "ql$n$$"; do ip -n "$r" link set "$l" up; done
  ip -n "$h" link set "qh$n$$" up
  ip -n "$h" route add default via "10.$n.0.1"
  ip netns exec "$r" sysctl -qw net.ipv4.ip_forward=1
}
# The router's NAT: "cone" (the usual: one outside port for an inside one, whoever it talks
# to) or "symmetric" (another outside port for every destination).
router_nat() { # n cone|symmetric
  local n=$1
  local how="masquerade"
  [ "$2" = symmetric ] && how="masquerade random,fully-random"
  ip netns exec "q2r$n$$" nft -f - <<NFT
flush ruleset
table ip nat {
  chain postrouting {
    type nat hook postrouting priority 100; policy accept;
    oifname "qw$n$$" $how
  }
}
table inet filter {
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "ql$n$$" oifname "qw$n$$" accept
  }
  # Nothing new comes in, to the router itself either (a packet let in there would hold the
  # outside port its NAT gives the home).
  chain input {
    type filter hook input priority 0; policy accept;
    iifname "qw$n$$" ct state new drop
  }
}
NFT
  ip netns exec "q2r$n$$" conntrack -F 2>/dev/null || true
}
