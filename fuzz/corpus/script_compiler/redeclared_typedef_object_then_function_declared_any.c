/* Typedefs n as int and sets r to 1, then declares int n(); main reads n.m. */
typedef int n;
n r = 1;
int n();
int main(void) {
    n.m;
    return 0;
}
