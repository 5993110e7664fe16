// For the tests only, preloaded into the program: every UDP socket's bind fails with
// "permission denied" (a sandbox that allows no network), so that what a player is told when
// the network cannot be used can be seen. Other sockets (the display's, the session bus's)
// are left alone.
#include <dlfcn.h>
#include <sys/socket.h>

#include <cerrno>

extern "C" int bind(int fd, const sockaddr* addr, socklen_t len) {
    int type = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_DGRAM) {
        errno = EACCES;
        return -1;
    }
    using Bind = int (*)(int, const sockaddr*, socklen_t);
    static const Bind real = reinterpret_cast<Bind>(dlsym(RTLD_NEXT, "bind"));
    return real(fd, addr, len);
}
