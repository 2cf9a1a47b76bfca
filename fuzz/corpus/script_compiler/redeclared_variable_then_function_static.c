/* Declares int n and points r at it, then defines n as a static function returning its argument;
   main dereferences r. */
int n;
int *r = &n;
static int n(int a) { return a; }
int main(void) {
    *r;
    return 0;
}
