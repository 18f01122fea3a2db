"""Clients that ask the explorer for an answer and never read it."""
import socket
import threading
import time


def ask_without_reading(host, port, request, clients, at_once=16, deadline_seconds=120):
    """Sends request (or the requests of a list in turn) from clients
    connections, at_once of them at a time, each with a small receive
    buffer, and waits for each answer's header, looked at and not read.  Returns the open sockets and the headers (empty
    for a connection closed unanswered); the caller closes the sockets."""
    sockets, heads = [], []
    lock = threading.Lock()
    slots = threading.Semaphore(at_once)
    requests = request if isinstance(request, list) else [request]

    def ask(k):
        with slots:
            s = socket.socket()
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.connect((host, port))
            s.sendall(requests[k % len(requests)])
            head = b""
            deadline = time.monotonic() + deadline_seconds
            while b"\r\n\r\n" not in head and time.monotonic() < deadline:
                head = s.recv(2048, socket.MSG_PEEK)
                if not head:
                    break
                time.sleep(0.01)
            with lock:
                sockets.append(s)
                heads.append(head)

    threads = [threading.Thread(target=ask, args=(k,)) for k in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return sockets, heads
