/* Declares int n and points r at it, then redeclares n as double; main uses n alone as a
   statement. */
int n;
int *r = &n;
double n;
int main(void) {
    n;
    return 0;
}
