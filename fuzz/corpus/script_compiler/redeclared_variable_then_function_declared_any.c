/* Declares int n and points r at it, then declares n as a function with unspecified parameters;
   main takes &r. */
int n;
int *r = &n;
int n();
int main(void) {
    &r;
    return 0;
}
