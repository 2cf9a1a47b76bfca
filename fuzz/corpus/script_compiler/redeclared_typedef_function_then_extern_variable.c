/* Typedefs n as int(int), so r is a function, then declares extern int n; main writes n x. */
typedef int n(int);
n r;
extern int n;
int main(void) {
    n x; x;
    return 0;
}
