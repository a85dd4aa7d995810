// Benchmark: time from exec of the real binary to the first byte of "/" (run inside
// scripts/netns.sh; the program always listens on 127.0.0.1:47821). Prints the median.
// Usage: startup_bench <path to lexora> [runs]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <lexora> [runs]\n", argv[0]);
    return 2;
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 31;
  std::string home = "/tmp/lexora-startup-bench";
  std::system(("mkdir -p " + home).c_str());
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      // No browser on PATH: the window opener takes the shell route, which is absent too.
      std::string envHome = "HOME=" + home;
      char* env[] = {const_cast<char*>(envHome.c_str()), const_cast<char*>("PATH=/nonexistent"),
                     nullptr};
      char* args[] = {argv[1], nullptr};
      execve(argv[1], args, env);
      _exit(127);
    }
    double took = -1;
    for (;;) {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(47821);
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const char req[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1:47821\r\n\r\n";
        if (write(fd, req, sizeof req - 1) > 0) {
          char c;
          if (read(fd, &c, 1) == 1)
            took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                       .count();
        }
        close(fd);
        break;
      }
      close(fd);
      usleep(100);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (took >= 0) ms.push_back(took);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("exec to first byte of \"/\": median %.2f ms, min %.2f ms, max %.2f ms (%zu runs)\n",
              ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
  std::system(("rm -rf " + home).c_str());
}
